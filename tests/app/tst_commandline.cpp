#include "app/CommandLine.h"

#include <QTest>

using commandline::Action;

Q_DECLARE_METATYPE(Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refused");
        const QStringList none;
        QTest::newRow("nothing") << none << Action::Run << none << QString();
        QTest::newRow("a file, further ones kept for the window to ignore")
            << QStringList{"memo.txt", "second.txt"} << Action::Run << QStringList{"memo.txt", "second.txt"} << QString();
        QTest::newRow("empty arguments stay") << QStringList{"", "memo.txt"} << Action::Run << QStringList{"", "memo.txt"} << QString();
        QTest::newRow("a lone dash is a name") << QStringList{"-"} << Action::Run << QStringList{"-"} << QString();
        QTest::newRow("a path with a dash inside") << QStringList{"./-reverse"} << Action::Run << QStringList{"./-reverse"} << QString();
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help << none << QString();
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help << none << QString();
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version << none << QString();
        QTest::newRow("help after a file") << QStringList{"memo.txt", "--help"} << Action::Help << none << QString();
        QTest::newRow("the first option decides") << QStringList{"--version", "--bogus"} << Action::Version << none << QString();
        QTest::newRow("unknown long option") << QStringList{"--bogus", "--help"} << Action::Refuse << none << QString("--bogus");
        QTest::newRow("help with a value is no help") << QStringList{"--help=all"} << Action::Refuse << none << QString("--help=all");
        // Qt's own options are no longer taken from the command line.
        QTest::newRow("qt's -reverse") << QStringList{"-reverse"} << Action::Refuse << none << QString("-reverse");
        QTest::newRow("qt's -style") << QStringList{"-style", "fusion"} << Action::Refuse << none << QString("-style");
        QTest::newRow("-- ends the options") << QStringList{"--", "--help", "-reverse"} << Action::Run
                                             << QStringList{"--help", "-reverse"} << QString();
        QTest::newRow("a second -- is a name") << QStringList{"--", "--"} << Action::Run << QStringList{"--"} << QString();
        QTest::newRow("options before --") << QStringList{"--", "-h"} << Action::Run << QStringList{"-h"} << QString();
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QStringList, files);
        QFETCH(QString, refused);
        const commandline::Request request = commandline::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.files, files);
        QCOMPARE(request.refused, refused);
    }

    void texts()
    {
        const QString help = commandline::helpText();
        QVERIFY(help.startsWith(QStringLiteral("使い方: Velkan2018 [オプション] [ファイル]\n")));
        for (const char *option : {"--help", "--version", "--"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.endsWith(u'\n'));
        QCOMPARE(commandline::versionText(), QStringLiteral("Velkan2018 %1\n").arg(QStringLiteral(VELKAN_VERSION)));
        QCOMPARE(commandline::refusalText(QStringLiteral("-x")),
                 QStringLiteral("Velkan2018: 不明なオプションです: -x\n使い方は「Velkan2018 --help」で表示できます。\n"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

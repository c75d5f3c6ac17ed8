/*
 * Checks commandline::parse, which turns the arguments after the program name into a Request: an
 * action (run, help, version or refuse), the files to open, the refused argument, an optional
 * platform name and a flag for an option left without its value. Each table row pairs an argument
 * list with the Request it must give. texts() checks the help, version and refusal messages,
 * including that a missing value is worded apart from an unknown option.
 */
#include "app/CommandLine.h"

#include <QTest>

using commandline::Action;

// Registering Action as a metatype lets QTest carry it in a data column and compare it after
// QFETCH.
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
        // Every non-option argument is kept in order; parse drops none of them, however many there
        // are.
        QTest::newRow("a file, further ones kept for the window to ignore")
            << QStringList{"memo.txt", "second.txt"} << Action::Run << QStringList{"memo.txt", "second.txt"} << QString();
        // An empty string is still an argument and lands in files, so parse does not filter on
        // content.
        QTest::newRow("empty arguments stay") << QStringList{"", "memo.txt"} << Action::Run << QStringList{"", "memo.txt"} << QString();
        QTest::newRow("a lone dash is a name") << QStringList{"-"} << Action::Run << QStringList{"-"} << QString();
        // An argument is an option only when it starts with a dash; './-reverse' begins with a
        // dot, so it is a file although it spells a Qt option.
        QTest::newRow("a path with a dash inside") << QStringList{"./-reverse"} << Action::Run << QStringList{"./-reverse"} << QString();
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help << none << QString();
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help << none << QString();
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version << none << QString();
        // An option decides the action and clears files, even when a file came before it.
        QTest::newRow("help after a file") << QStringList{"memo.txt", "--help"} << Action::Help << none << QString();
        // The first option decides: --version wins over a later --bogus, while --bogus seen first
        // refuses before --help is reached.
        QTest::newRow("the first option decides") << QStringList{"--version", "--bogus"} << Action::Version << none << QString();
        QTest::newRow("unknown long option") << QStringList{"--bogus", "--help"} << Action::Refuse << none << QString("--bogus");
        // Options match whole arguments; a value glued on with = makes the argument unknown.
        QTest::newRow("help with a value is no help") << QStringList{"--help=all"} << Action::Refuse << none << QString("--help=all");
        // Qt's own options, -platform aside, are not taken from the command line.
        QTest::newRow("qt's -reverse") << QStringList{"-reverse"} << Action::Refuse << none << QString("-reverse");
        // The refusal names only the option: '-style fusion' is refused as '-style'.
        QTest::newRow("qt's -style") << QStringList{"-style", "fusion"} << Action::Refuse << none << QString("-style");
        // After --, every argument is a file, options included, and the -- itself is dropped; only
        // the first -- is a marker.
        QTest::newRow("-- ends the options") << QStringList{"--", "--help", "-reverse"} << Action::Run
                                             << QStringList{"--help", "-reverse"} << QString();
        QTest::newRow("a second -- is a name") << QStringList{"--", "--"} << Action::Run << QStringList{"--"} << QString();
        QTest::newRow("options before --") << QStringList{"--", "-h"} << Action::Run << QStringList{"-h"} << QString();
        // -platform consumes the next argument as its value, so 'wayland' is no file while
        // 'memo.txt' after it is.
        QTest::newRow("-platform takes the next argument") << QStringList{"-platform", "wayland", "memo.txt"} << Action::Run
                                                           << QStringList{"memo.txt"} << QString();
        // With nothing after -platform the request is refused naming -platform; texts() shows
        // valueMissing set for this case.
        QTest::newRow("-platform at the end wants its value") << QStringList{"memo.txt", "-platform"} << Action::Refuse
                                                              << none << QString("-platform");
        QTest::newRow("-platform after -- is a name") << QStringList{"--", "-platform", "xcb"} << Action::Run
                                                      << QStringList{"-platform", "xcb"} << QString();
        // Only the separate-argument form is taken; '-platform=xcb' is one unknown argument.
        QTest::newRow("-platform=name is not Qt's spelling") << QStringList{"-platform=xcb"} << Action::Refuse << none
                                                             << QString("-platform=xcb");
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

    // Qt's -platform (or --platform) is handed on; the last one decides.
    void platform_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");   // null: none asked for
        QTest::newRow("none") << QStringList{"memo.txt"} << QString();
        QTest::newRow("-platform") << QStringList{"-platform", "wayland"} << QString("wayland");
        QTest::newRow("--platform") << QStringList{"--platform", "xcb"} << QString("xcb");
        // A repeated -platform overwrites the earlier value, so the later one is kept.
        QTest::newRow("the last one") << QStringList{"-platform", "xcb", "-platform", "wayland"} << QString("wayland");
        // The value is taken without looking for a leading dash, so '-x' becomes the platform
        // rather than a refused option.
        QTest::newRow("a name starting with a dash") << QStringList{"-platform", "-x"} << QString("-x");
    }
    void platform()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        const commandline::Request request = commandline::parse(arguments);
        QCOMPARE(request.action, Action::Run);
        // The optional must be empty exactly when the row's string is null; value_or then compares
        // the name when one was given.
        QCOMPARE(request.platform.has_value(), !platform.isNull());
        QCOMPARE(request.platform.value_or(QString()), platform);
    }

    void texts()
    {
        const QString help = commandline::helpText();
        QVERIFY(help.startsWith(QStringLiteral("使い方: Velkan2018 [オプション] [ファイル]\n")));
        // QVERIFY2 prints the option or variable the help fails to mention.
        for (const char *option : {"--help", "--version", "-platform", "QT_QPA_PLATFORM", "XWayland", "--"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY(help.endsWith(u'\n'));
        // VELKAN_VERSION must expand to a string literal for QStringLiteral to take it.
        QCOMPARE(commandline::versionText(), QStringLiteral("Velkan2018 %1\n").arg(QStringLiteral(VELKAN_VERSION)));
        QCOMPARE(commandline::refusalText(QStringLiteral("-x")),
                 QStringLiteral("Velkan2018: 不明なオプションです: -x\n使い方は「Velkan2018 --help」で表示できます。\n"));
        const commandline::Request missing = commandline::parse({QStringLiteral("-platform")});
        QVERIFY(missing.valueMissing);
        // The Request overload of refusalText words a missing value differently from an unknown
        // option.
        QCOMPARE(commandline::refusalText(missing),
                 QStringLiteral("Velkan2018: オプション -platform には値が必要です\n使い方は「Velkan2018 --help」で表示できます。\n"));
        // For an unknown option the Request overload gives the same text as the string overload
        // given the refused argument.
        QCOMPARE(commandline::refusalText(commandline::parse({QStringLiteral("-x")})), commandline::refusalText(QStringLiteral("-x")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

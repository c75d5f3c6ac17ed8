#include "editor/TextBreaks.h"

#include <QTest>

class TestTextBreaks : public QObject {
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no break") << "abc"
                                  << "abc";
        QTest::newRow("crlf stays") << "a\r\nb\r\n"
                                    << "a\r\nb\r\n";
        QTest::newRow("lf") << "a\nb\n"
                            << "a\r\nb\r\n";
        QTest::newRow("lone cr") << "a\rb"
                                 << "a\r\nb";
        QTest::newRow("lf cr is two breaks") << "a\n\rb"
                                             << "a\r\n\r\nb";
        QTest::newRow("mixed") << "\r\n\n\r\r\nx\r"
                               << "\r\n\r\n\r\n\r\nx\r\n";
        QTest::newRow("other separators untouched") << QString::fromUtf16(u"a\u2028b\u2029c\u0085d")
                                                    << QString::fromUtf16(u"a\u2028b\u2029c\u0085d");
        QTest::newRow("nul kept") << QString::fromUtf16(u"a\0\nb", 4) << QString::fromUtf16(u"a\0\r\nb", 5);
    }
    void normalize()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(textbreaks::normalize(in), out);
        QCOMPARE(textbreaks::hasLoneBreak(in), out != in);
    }

    void toDesktop_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("crlf") << "a\r\nb\r\n"
                              << "a\nb\n";
        QTest::newRow("two breaks") << "\r\n\r\n"
                                    << "\n\n";
        QTest::newRow("lone cr untouched") << "a\rb"
                                           << "a\rb";
    }
    void toDesktop()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(textbreaks::toDesktop(in), out);
    }

    void fromDesktop_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("lf and lone cr") << "a\nb\rc\r\n"
                                        << "a\r\nb\r\nc\r\n";
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << "a\r\nb";
        QTest::newRow("paragraph separator") << QString::fromUtf16(u"a\u2029b\u2029") << "a\r\nb\r\n";
        QTest::newRow("separator then lf is two breaks") << QString::fromUtf16(u"a\u2029\nb") << "a\r\n\r\nb";
        QTest::newRow("other characters untouched") << QString::fromUtf16(u"a\u0085b\u00a0c\u000b\u000cd\uFDD0")
                                                    << QString::fromUtf16(u"a\u0085b\u00a0c\u000b\u000cd\uFDD0");
    }
    void fromDesktop()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(textbreaks::fromDesktop(in), out);
    }

    void statusLine()
    {
        QCOMPARE(statusline::compose(0, 1), QStringLiteral("文字数:0 編集行:1"));
        QCOMPARE(statusline::compose(10485760, 123456), QStringLiteral("文字数:10485760 編集行:123456"));
    }
};

QTEST_GUILESS_MAIN(TestTextBreaks)
#include "tst_textbreaks.moc"

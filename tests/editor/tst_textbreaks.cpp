/*
 * Checks the textbreaks line-break helpers and statusline::compose through Qt's data-driven tests:
 * each _data slot lists rows of input and expected result, and the slot of the same name without
 * _data fetches one row at a time and compares. The rows show the rules. normalize turns a lone CR
 * or LF into CR LF. toDesktop and fromDesktop convert between CR LF and LF breaks. The other
 * helpers say where breaks lie. CharacterSteps counts characters across pieces of a text and must
 * give the same answer however the text is cut.
 */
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
        // LF then CR is not a pair, so each becomes its own CR LF and one line break turns into
        // two.
        QTest::newRow("lf cr is two breaks") << "a\n\rb"
                                             << "a\r\n\r\nb";
        // The input reads as CR LF, LF, CR, CR LF, x, CR, so the output is four CR LF, then x,
        // then one more CR LF.
        QTest::newRow("mixed") << "\r\n\n\r\r\nx\r"
                               << "\r\n\r\n\r\n\r\nx\r\n";
        QTest::newRow("other separators untouched") << QString::fromUtf16(u"a\u2028b\u2029c\u0085d")
                                                    << QString::fromUtf16(u"a\u2028b\u2029c\u0085d");
        // The explicit length keeps the NUL, since fromUtf16 with no length stops at the first
        // zero unit; the output is 5 units long.
        QTest::newRow("nul kept") << QString::fromUtf16(u"a\0\nb", 4) << QString::fromUtf16(u"a\0\r\nb", 5);
    }
    void normalize()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(textbreaks::normalize(in), out);
        // hasLoneBreak must be true exactly when normalize changes the text, so each row whose
        // output equals its input also serves as a negative case.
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
        // Unlike normalize, toDesktop only turns CR LF into LF and leaves a lone CR as it is.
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
        // Unlike normalize, fromDesktop also maps U+2028 and U+2029 to CR LF.
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << "a\r\nb";
        QTest::newRow("paragraph separator") << QString::fromUtf16(u"a\u2029b\u2029") << "a\r\nb\r\n";
        // The separator and the LF are not merged: each gives its own CR LF.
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

    // Only CR and LF break a line; the other separators and controls are
    // characters (the file's own U+2028 stays one).
    void isBreakUnit_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("breaks");
        QTest::newRow("CR") << uint(0x0D) << true;
        QTest::newRow("LF") << uint(0x0A) << true;
        QTest::newRow("vertical tab") << uint(0x0B) << false;
        QTest::newRow("form feed") << uint(0x0C) << false;
        QTest::newRow("next line") << uint(0x85) << false;
        QTest::newRow("line separator") << uint(0x2028) << false;
        QTest::newRow("paragraph separator") << uint(0x2029) << false;
        // The value ends in 0x0D but is a different code point, so isBreakUnit has to compare the
        // whole value rather than its low 16 bits.
        QTest::newRow("CR in the upper planes") << uint(0x1000D) << false;
        QTest::newRow("letter") << uint('a') << false;
    }
    void isBreakUnit()
    {
        QFETCH(uint, code);
        QFETCH(bool, breaks);
        // The column holds a uint, and it is converted here to the char32_t that isBreakUnit
        // takes.
        QCOMPARE(textbreaks::isBreakUnit(char32_t(code)), breaks);
    }

    void splitsCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("splits");
        QTest::newRow("empty") << "" << 0 << false;
        // Only the position between a CR and its LF splits a pair; in "a\r\nb" that is position 2.
        QTest::newRow("between CR and LF") << "a\r\nb" << 2 << true;
        QTest::newRow("before the CR") << "a\r\nb" << 1 << false;
        QTest::newRow("after the LF") << "a\r\nb" << 3 << false;
        QTest::newRow("text is the break") << "\r\n"
                                           << 1 << true;
        QTest::newRow("lone CR before a letter") << "a\rb" << 2 << false;
        // In "\n\r" the LF comes first, so there is no pair to split.
        QTest::newRow("LF CR") << "\n\r" << 1 << false;
        QTest::newRow("CR at the end") << "a\r" << 2 << false;
        QTest::newRow("at the start") << "\r\n"
                                      << 0 << false;
    }
    void splitsCrLf()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(bool, splits);
        QCOMPARE(textbreaks::splitsCrLf(text, at), splits);
    }

    void beforeFirstBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // beforeFirstBreak stops at the first CR or LF, lone or paired; U+2028 does not end the
        // line.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no break") << "memo"
                                  << "memo";
        QTest::newRow("CR LF") << "一行目\r\n二行目"
                               << "一行目";
        QTest::newRow("break first") << "\r\nb"
                                     << "";
        QTest::newRow("break last") << "a\r\n"
                                    << "a";
        QTest::newRow("lone CR") << "a\rb\r\nc"
                                 << "a";
        QTest::newRow("lone LF") << "a\nb"
                                 << "a";
        QTest::newRow("separator is no break") << QString::fromUtf16(u"a\u2028b\r\nc") << QString::fromUtf16(u"a\u2028b");
    }
    void beforeFirstBreak()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(textbreaks::beforeFirstBreak(text).toString(), line);
    }

    // The same count however the text is cut into pieces: whole, in two at
    // every place (a CR LF parted too), and one unit a piece.
    void characterSteps_data()
    {
        // characters is the count asked for, and units is how many code units those characters
        // span from the start of the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("units");
        QTest::newRow("empty") << "" << 3 << 0;
        QTest::newRow("none") << "abc" << 0 << 0;
        QTest::newRow("negative") << "abc" << -2 << 0;
        QTest::newRow("plain") << "abc" << 2 << 2;
        // 'a' is one unit and CR LF is one character of two units, so two characters span 3 units.
        QTest::newRow("over a break") << "a\r\nb" << 2 << 3;
        QTest::newRow("ends on a break") << "a\r\nb" << 3 << 4;
        QTest::newRow("break first") << "\r\nab" << 1 << 2;
        QTest::newRow("break last, more asked") << "ab\r\n"
                                                << 9 << 4;
        QTest::newRow("break last, taken last") << "ab\r\n"
                                                << 3 << 4;
        QTest::newRow("lone CR and LF are one each") << "\r\r\n\n"
                                                     << 2 << 3;
        QTest::newRow("LF CR is two") << "\n\rx" << 2 << 2;
        // An LF at the start has no CR before it, so it counts as one character of one unit.
        QTest::newRow("starts on the LF") << "\nab" << 1 << 1;
    }
    void characterSteps()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, units);
        const QStringView view(text);

        textbreaks::CharacterSteps whole(characters);
        // take is true when the count was not used up before the end of the piece, so the caller
        // should feed the next piece. Here that happens only when the answer spans the whole text.
        QCOMPARE(whole.take(view), units == text.size());
        QCOMPARE(whole.units(), qsizetype(units));

        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            textbreaks::CharacterSteps two(characters);
            // The second piece is fed only when the first asks for more. Cutting "a\r\nb" at 2
            // parts the CR from the LF, and the pair must still count as one character.
            if (two.take(view.first(cut)))
                two.take(view.sliced(cut));
            QVERIFY2(two.units() == units, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }

        textbreaks::CharacterSteps single(characters);
        // The loop has no body: its condition feeds one unit at a time and stops when take returns
        // false.
        for (qsizetype i = 0; i < text.size() && single.take(view.sliced(i, 1)); ++i) {
        }
        QCOMPARE(single.units(), qsizetype(units));
    }

    void statusLine()
    {
        QCOMPARE(statusline::compose(0, 1), QStringLiteral("文字数:0 編集行:1"));
        // Large counts must come out in full, with no grouping separators.
        QCOMPARE(statusline::compose(10485760, 123456), QStringLiteral("文字数:10485760 編集行:123456"));
    }
};

QTEST_GUILESS_MAIN(TestTextBreaks)
#include "tst_textbreaks.moc"

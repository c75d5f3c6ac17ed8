/*
 * Exercises EditSurface, the editing layer over a MemoDocument shown in a MemoView. The tests
 * cover text round trips, positions that count CR LF as two, line access under word wrap, display
 * lines counted behind the window, undo, the clipboard, drop and input-method entry, and filling
 * in slices. init builds the document, then the view, then the surface, and cleanup destroys them
 * in the reverse order, since the view and the surface both refer to the document. Any warning
 * matching "out of step" fails the test. wrap sets word wrap and size, and twin builds a second
 * memo laid out identically, for comparisons.
 */
#include "editor/EditSurface.h"
#include "editor/FontWidths.h"
#include "editor/MemoView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The edit surface on a real memo control, shown on the offscreen platform.
class TestEditSurface : public QObject {
    Q_OBJECT

    std::unique_ptr<MemoDocument> document;
    // Built on *document, so cleanup destroys it before the document.
    std::unique_ptr<MemoView> widget;
    // Built on the same document, with the widget as its view.
    std::unique_ptr<EditSurface> memo;

    // Sets wrap and the view size, then runs pending events so the layout reflects them before the
    // test reads any lines.
    void wrap(bool on, int width = 240)
    {
        memo->setWordWrap(on);
        widget->resize(width, 200);
        QCoreApplication::processEvents();
    }

    // A second memo that looks as the one under test does: its font, word
    // wrap and size. Holding the same text, it lays it out the same way.
    struct Twin {
        // Member order matters: the document is built before the view and the surface that refer
        // to it, and destroyed after them.
        MemoDocument document;
        MemoView widget{document};
        EditSurface memo{document, &widget};
    };
    std::unique_ptr<Twin> twin()
    {
        auto made = std::make_unique<Twin>();
        made->widget.setFont(widget->font());
        // Shown and given the same font, wrap and size as the widget under test, so that it folds
        // text at the same width.
        made->widget.show();
        made->memo.setWordWrap(memo->wordWrap());
        made->widget.resize(widget->size());
        QCoreApplication::processEvents();
        return made;
    }

private slots:
    void init()
    {
        // Any warning matching "out of step" during a test makes that test fail.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("out of step")));
        document = std::make_unique<MemoDocument>();
        widget = std::make_unique<MemoView>(*document);
        // A fixed font keeps the wrapping widths the same from run to run.
        widget->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        memo = std::make_unique<EditSurface>(*document, widget.get());
        widget->show();
        // Every test starts with word wrap off at 240 pixels wide.
        wrap(false);
    }
    void cleanup()
    {
        memo.reset();
        widget.reset();
        document.reset();
    }

    void textComesBackUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lines") << QStringLiteral("ab\r\ncd\r\n\r\nef");
        QTest::newRow("final break") << QStringLiteral("a\r\n");
        QTest::newRow("japanese, tabs, nbsp") << QString::fromUtf16(u"日本語\tテキスト\u00a0　x");
        // The explicit length of 6 keeps the NUL characters, which would otherwise end the literal
        // at the first one.
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b\r\n\0", 6);
        QTest::newRow("lone surrogates") << QString::fromUtf16(u"\xD800x\r\n\xDC00\xDBFF");
        QTest::newRow("line and paragraph separators") << QString::fromUtf16(u"a\u2028b\u2029c\u2029\u2029");
        QTest::newRow("frame marks and their stand-in")
            << QString::fromUtf16(u"\xFDD0x\xFDD1\r\n\xFDD2\xFDD0\xFDD0");
        QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600\r\n\U0001F600");
        // A single line of 200000 characters.
        QTest::newRow("long line") << QString(200000, QLatin1Char('x'));
    }
    void textComesBackUnchanged()
    {
        QFETCH(QString, text);
        memo->setText(text);
        QCOMPARE(memo->text(), text);
        QCOMPARE(memo->textLength(), text.size());
        QVERIFY(memo->textEquals(text));
        memo->selectAll();
        QCOMPARE(memo->selectedText(), text);
        QCOMPARE(memo->selectionLength(), text.size());
        // Characters added after the text, and text written over a placeholder, stay as typed.
        memo->setSelectionLength(0);
        // Collapsing the selection after selectAll keeps its start at 0.
        QCOMPARE(memo->selectionStart(), 0);
    }

    void loneBreaksBecomeCrLf()
    {
        // A lone LF, a lone CR, and an LF followed by a CR each become one CR LF. So a\nb\rc\n\r
        // gives four breaks.
        memo->setText(QStringLiteral("a\nb\rc\n\r"));
        QCOMPARE(memo->text(), QStringLiteral("a\r\nb\r\nc\r\n\r\n"));
    }

    void textWriteEffects()
    {
        memo->setText(QStringLiteral("first\r\nsecond"));
        memo->setSelectionStart(memo->textLength());
        // Typing at the end marks the memo modified, so the write below can be seen to clear the
        // flag.
        QTest::keyClicks(widget.get(), "xy");
        QVERIFY(memo->modified());
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        memo->setText(QStringLiteral("other\r\ntext"));
        // setText emits changed once, moves the caret to 0, clears the modified flag and scrolls
        // to the top.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(memo->selectionStart(), 0);
        QCOMPARE(memo->selectionLength(), 0);
        QVERIFY(!memo->modified());
        QCOMPARE(widget->verticalScrollBar()->value(), 0);
        memo->controlUndo();   // the history went with the write
        QCOMPARE(memo->text(), QStringLiteral("other\r\ntext"));

        // The same text again: nothing at all happens.
        memo->setSelectionStart(3);
        memo->setModified(true);
        // Writing the same text again does nothing: no signal, the caret stays at 3 and the flag
        // stays set.
        memo->setText(QStringLiteral("other\r\ntext"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(memo->selectionStart(), 3);
        QVERIFY(memo->modified());
    }

    void positionsCountBreaksAsTwo()
    {
        memo->setText(QStringLiteral("ab\r\ncd\r\n"));
        memo->setSelectionStart(4);
        QCOMPARE(memo->selectionStart(), 4);
        QCOMPARE(memo->lineOfPosition(-1), 1);
        memo->setSelectionStart(3);   // between CR and LF: back to the line's end
        QCOMPARE(memo->selectionStart(), 2);
        memo->setSelectionStart(1);
        memo->setSelectionLength(4);
        // The selection from 1 over 4 covers b, the break and c.
        QCOMPARE(memo->selectedText(), QStringLiteral("b\r\nc"));
        QCOMPARE(memo->selectionLength(), 4);
        QCOMPARE(memo->lineOfPosition(-1), 0);   // the line of the selection start
        // A start past the end is clamped to the text length, 8.
        memo->setSelectionStart(1000);
        QCOMPARE(memo->selectionStart(), 8);
        // Only a, b, c and d are counted; the breaks are left out.
        QCOMPARE(memo->characterCountWithoutBreaks(), 4);
        QCOMPARE(memo->lineStart(2), 8);
        QCOMPARE(memo->lineStart(3), -1);
    }

    void lineCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("getCount");
        QTest::addColumn<int>("controlLines");
        // An empty text counts 0 lines by lineCount, while the control shows one. A final break
        // adds a control line but not a counted one.
        QTest::newRow("empty") << "" << 0 << 1;
        QTest::newRow("one line") << "a" << 1 << 1;
        QTest::newRow("one line and a break") << "a\r\n"
                                              << 1 << 2;
        QTest::newRow("one line and two breaks") << "a\r\n\r\n"
                                                 << 2 << 3;
        QTest::newRow("two lines") << "a\r\nb" << 2 << 2;
    }
    void lineCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, getCount);
        QFETCH(int, controlLines);
        // Each text is checked with wrap off and on; these texts are too short to fold, so the
        // counts match either way.
        for (bool on : {false, true}) {
            wrap(on);
            memo->setText(text);
            QCOMPARE(memo->lineCount(), getCount);
            QCOMPARE(memo->controlLineCount(), controlLines);
            // Reading the line one past lineCount gives an empty string.
            QCOMPARE(memo->line(getCount), QString());
        }
    }

    void putLineReplacesOnlyTheLine()
    {
        memo->setText(QStringLiteral("a\r\nbb\r\nc"));
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        memo->setLine(1, QStringLiteral("X") + memo->line(1));
        QCOMPARE(memo->text(), QStringLiteral("a\r\nXbb\r\nc"));
        // The caret goes after the written line: a and its break take 3, and Xbb takes 3 more,
        // giving 6.
        QCOMPARE(memo->selectionStart(), 6);   // the caret behind the written text
        QCOMPARE(memo->selectionLength(), 0);
        QVERIFY(memo->modified());
        QCOMPARE(changes.count(), 1);
        memo->setLine(3, QStringLiteral("nothing"));
        QCOMPARE(memo->text(), QStringLiteral("a\r\nXbb\r\nc"));
        QCOMPARE(changes.count(), 1);
    }

    void longLineReadWhole()
    {
        // A line far longer than any screen row still comes back whole from line().
        const QString line(100000, QLatin1Char('y'));
        memo->setText(QStringLiteral("a\r\n") + line);
        QCOMPARE(memo->line(1), line);
    }

    void wrappedLinesAreDisplayLines()
    {
        wrap(true, 160);
        QString paragraph;
        for (int i = 0; i < 12; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i);
        memo->setText(QStringLiteral("top\r\n") + paragraph + QStringLiteral("\r\nend"));
        // The number of display lines the layout gives paragraph 1 at 160 pixels wide.
        const int folds = int(widget->layout().lineStarts(1)->size());
        QVERIFY2(folds >= 3, "the paragraph should wrap over several lines at this width");
        // With wrap on, lines are display lines: top, then each fold of the paragraph, then end.
        QCOMPARE(memo->controlLineCount(), folds + 2);
        QCOMPARE(memo->lineCount(), folds + 2);

        QString joined;
        for (int i = 1; i <= folds; ++i) {
            joined += memo->line(i);
            QCOMPARE(memo->lineOfPosition(memo->lineStart(i)), i);
        }
        // Joined together, the pieces give the paragraph with nothing added or lost.
        QCOMPARE(joined, paragraph);
        QCOMPARE(memo->line(folds + 1), QStringLiteral("end"));

        // Writing the second display line touches only its characters.
        const QString second = memo->line(2);
        memo->setLine(2, QStringLiteral("#") + second);
        // Exactly one # is in the text, and it sits directly before the old second display line's
        // characters.
        QCOMPARE(memo->text().count(u'#'), 1);
        QVERIFY(memo->text().contains(QStringLiteral("#") + second));

        // Back to text lines.
        wrap(false);
        // With wrap off, the three paragraphs are three control lines again.
        QCOMPARE(memo->controlLineCount(), 3);
    }

    void statusLineSettlesOnBigWrappedText()
    {
        wrap(true, 200);
        QString text;
        // 3000 lines that each fold at 200 pixels, too many to count at once.
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("line %1 with enough words to wrap at this width\r\n").arg(i);
        memo->setText(text);
        memo->setSelectionStart(memo->textLength());
        // The caret's line may at first be an estimate, marked by exact being false. The settled
        // signal then reports that counting has finished.
        const auto first = memo->caretLineForStatus();
        if (!first.exact) {
            QSignalSpy settled(memo.get(), &EditSurface::settled);
            // Waits up to 20 seconds for settled.
            QVERIFY(settled.wait(20000));
        }
        const auto exact = memo->caretLineForStatus();
        QVERIFY(exact.exact);
        QCOMPARE(exact.line, memo->lineOfPosition(-1));
        // The text ends with a break, so a caret at the end sits on the last control line, and
        // line + 1 equals the count.
        QCOMPARE(exact.line + 1, memo->controlLineCount());
        // More than 3000 lines shows that the lines were folded, not merely counted as text lines.
        QVERIFY(exact.line > 3000);
    }

    // The display lines counted behind the window must be those folding
    // each paragraph on its own gives: Japanese and Latin text, words longer
    // than the width, tabs, blanks at the end, empty paragraphs, a separator
    // inside a paragraph, a paragraph of thousands of characters, at
    // several widths.
    void countedLinesMatchFoldingEachParagraph_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 90;
        QTest::newRow("medium") << 201;
        QTest::newRow("wide") << 517;
    }
    void countedLinesMatchFoldingEachParagraph()
    {
        QFETCH(int, width);
        wrap(true, width);
        const QString paragraphs[] = {
            QString(),
            QStringLiteral("短い行"),
            QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
                           "ニャーニャー泣いていた事だけは記憶している。"),
            QStringLiteral("Latin words of several lengths, some of them rather long, wrapping at word boundaries"),
            QStringLiteral("averyveryveryverylongwordwithoutanyplacetobreakitexceptanywhereatallreally"),
            QStringLiteral("\tTabs\tbetween\twords\tand\ta\tfew\tmore\ttabs\tto\tfill\tthe\tline"),
            QStringLiteral("blanks at the end                                                        "),
            QStringLiteral("混在 mixed テキスト with カタカナ and ASCII 1234567890 ＡＢＣ　全角スペース　も"),
            QStringLiteral("a separator \u2029 character inside a paragraph that goes on long enough to wrap"),
            QStringLiteral("長い段落 a long paragraph ").repeated(250),
        };
        QString text;
        // Three rounds of the paragraphs, each ended by CR LF.
        for (int round = 0; round < 3; ++round) {
            for (const QString &p : paragraphs)
                text += p + QStringLiteral("\r\n");
        }
        memo->setText(text);
        WrapIndex &index = widget->layout();
        // Waits until every paragraph's count is exact rather than guessed.
        QTRY_VERIFY(index.allExact());   // counted behind the window

        FontWidths widths(widget->font());
        // The reference folding uses the same font and a width of the viewport's width less 8.
        const linewrap::Rules rules{qreal(widget->viewport()->width() - 8), 80};
        const TextStore &store = widget->document().text();
        qint64 lines = 0;
        for (qsizetype p = 0; p < store.paragraphCount(); ++p) {
            const qsizetype folded = linewrap::countLines(store.paragraph(p), rules, widths);
            // Each paragraph's count equals what folding that paragraph alone gives.
            QCOMPARE(qsizetype(index.counts().lines(p)), folded);
            lines += folded;
        }
        QCOMPARE(index.lineCount(), lines);
        // More lines than paragraphs shows that the width really caused folding.
        QVERIFY(lines > store.paragraphCount());
    }

    // The line count and the line of a position asked for later are those at
    // the time they were taken, whatever happens to the memo in between:
    // counted at once when the display lines are known, from the kept text
    // and look when they are not.
    void linesLaterAreTheLinesOfTheirTime_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::newRow("lines not counted yet") << false;
        QTest::newRow("lines counted") << true;
    }
    void linesLaterAreTheLinesOfTheirTime()
    {
        QFETCH(bool, settled);
        wrap(true, 180);
        QString text;
        for (int i = 0; i < 200; ++i) {
            text += QStringLiteral("%1 行目 words that wrap at this width, くりかえし\r\n").arg(i);
            // Every third paragraph is followed by a line with a tab and a lone CR and LF, which
            // setText turns into CR LF breaks.
            text += (i % 3 == 0) ? QStringLiteral("\tlone\rbreaks\n") : QString();
        }
        text += QStringLiteral("a stand-in \u2029 here, and a line separator \u2028 there\r\n");
        const int length = int(text.size());
        // Positions at the start, near the start, in the middle, near the end and at the end.
        const QList<int> positions{0, 5, 700, length / 2, length - 40, length - 2, length};
        // The figures a twin gives, taken first: the events it takes would
        // count the lines of the memo under test too.
        int expectedCount = 0;
        QList<int> expectedLines;
        {
            // The twin is filled and discarded before the memo under test gets its text, so the
            // twin's events cannot count the memo's lines early.
            const auto fresh = twin();
            fresh->memo.setText(text);
            expectedCount = fresh->memo.lineCount();
            for (int position : positions)
                expectedLines.append(fresh->memo.lineOfPosition(position));
        }
        memo->setText(text);
        // For the settled row, asking for controlLineCount counts the lines now.
        if (settled)
            memo->controlLineCount();
        // The deferred counts are taken here and only called after the memo's text and width have
        // been changed below.
        const std::function<int()> count = memo->lineCountLater();
        std::vector<std::function<int()>> lines;
        for (int position : positions)
            lines.push_back(memo->lineOfPositionLater(position));
        // Changing the text and the width must not change what the deferred counts return.
        memo->setText(QStringLiteral("something else"));
        wrap(true, 333);
        // More than 400 lines from about 270 paragraphs at 180 pixels confirms that the text
        // folds.
        QVERIFY(expectedCount > 400);
        QCOMPARE(count(), expectedCount);
        for (size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i](), expectedLines.at(qsizetype(i)));
        QVERIFY(expectedLines.at(3) > 100);
    }

    // Going to the start or the end scrolls by the caret's line and the line
    // count; where the scroll runs into the first line or the last page, the
    // lines need not be counted for it. Whichever way it goes, view and caret
    // end as on a memo whose lines were all counted first.
    void scrollsToTheEndsAsCountedLinesSay_data()
    {
        QTest::addColumn<bool>("toEnd");
        QTest::addColumn<int>("caretBlock");
        QTest::addColumn<int>("topBlock");
        // Caret paragraph and top paragraph of the view: the caret on the top line, a few
        // paragraphs below it, above the view, or far below it.
        for (const bool toEnd : {true, false}) {
            const char *way = toEnd ? "end" : "start";
            QTest::addRow("%s, caret on the top line", way) << toEnd << 200 << 200;
            QTest::addRow("%s, caret inside the view", way) << toEnd << 203 << 200;
            QTest::addRow("%s, caret above the view", way) << toEnd << 30 << 200;
            QTest::addRow("%s, caret far below the view", way) << toEnd << 300 << 20;
        }
    }
    void scrollsToTheEndsAsCountedLinesSay()
    {
        QFETCH(bool, toEnd);
        QFETCH(int, caretBlock);
        QFETCH(int, topBlock);
        wrap(true, 200);
        QString text;
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("paragraph %1 that wraps over a few display lines here\r\n").arg(i);
        text += QStringLiteral("the last paragraph, long enough to wrap at this width");

        // The twin counts all its lines before anything moves, and gives the outcome to compare
        // against.
        const auto twinned = twin();
        MemoView &countedWidget = twinned->widget;
        EditSurface &counted = twinned->memo;
        counted.setText(text);
        counted.controlLineCount();
        memo->setText(text);   // its lines are not counted yet
        // The memo under test starts with uncounted lines; otherwise the calls below would not be
        // tried without counts.
        QVERIFY(!widget->layout().allExact());

        const auto place = [&](EditSurface &surface, MemoView &view) {
            const TextStore &store = view.document().text();
            // Puts the caret three characters into the caret paragraph, then scrolls so the top
            // paragraph is at the top of the view.
            surface.setSelectionStart(int(store.paragraphStart(caretBlock)) + 3);
            view.scrollToPositionAtTop(store.paragraphStart(topBlock));
            QCOMPARE(store.paragraphOf(view.topPosition()), topBlock);
        };
        place(counted, countedWidget);
        place(*memo, *widget);
        const int caret = memo->selectionStart();
        if (toEnd) {
            // Reference, going to the end: scrolls down by the lines from the caret's line to the
            // count, then puts the caret at the start of the last line.
            counted.scrollLines(counted.controlLineCount() - counted.lineOfPosition(caret));
            counted.setSelectionStart(counted.lineStart(counted.controlLineCount() - 1));
            // The memo under test makes the same moves through calls that may skip counting.
            memo->scrollDownByLinesAfter(caret);
            memo->setSelectionStart(memo->lastLineStart());
        } else {
            // Reference, going to the start: scrolls up by the caret's line number and puts the
            // caret at 0.
            counted.scrollLines(-counted.lineOfPosition(caret));
            counted.setSelectionStart(0);
            memo->scrollUpByLineOf(caret);
            memo->setSelectionStart(0);
        }
        memo->controlLineCount();   // counted now, to compare like with like
        // The caret, the top position and the scroll bar all match the reference.
        QCOMPARE(memo->selectionStart(), counted.selectionStart());
        QCOMPARE(widget->topPosition(), countedWidget.topPosition());
        QCOMPARE(widget->verticalScrollBar()->value(), countedWidget.verticalScrollBar()->value());
    }

    // A change over several paragraphs leaves their display-line counts
    // guessed; once counted, a count must never stay from before the change.
    // The change is made on the document itself, far below the view, so that
    // no painting lays the paragraph out by chance.
    void countsStayExactAfterAChangeOverSeveralParagraphs()
    {
        wrap(true, 200);
        QString text;
        // 400 short lines that do not fold at 200 pixels, plus the empty line after the last
        // break, give 401.
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        memo->setText(text);
        QCOMPARE(memo->controlLineCount(), 401);

        QString words;
        for (int i = 0; i < 40; ++i)
            words += QStringLiteral("word%1 ").arg(i);
        MemoDocument &document = widget->document();
        // Replaces paragraphs 300 and 301 and the first two characters of 302 with two long
        // paragraphs that fold.
        const qsizetype from = document.text().paragraphStart(300);
        const qsizetype to = document.text().paragraphStart(302) + 2;
        // The change is made on the document directly, as a program change, without going through
        // the surface.
        document.replace(from, to - from, words + QStringLiteral("\r\n") + words, MemoDocument::Origin::Program);

        const auto fresh = twin();
        fresh->memo.setText(memo->text());
        QVERIFY(fresh->memo.controlLineCount() > 400);
        QCOMPARE(memo->controlLineCount(), fresh->memo.controlLineCount());
        QCOMPARE(memo->lineStart(310), fresh->memo.lineStart(310));
    }

    void controlUndoIsOneStepAndToggles()
    {
        widget->setFocus();
        QTest::keyClicks(widget.get(), "abc");
        // Cleared so that the undo below can be seen to set the flag again.
        memo->setModified(false);
        // Undo takes back all three typed characters in one step.
        memo->controlUndo();
        QCOMPARE(memo->text(), QString());
        QVERIFY(memo->modified());
        memo->controlUndo();   // a second undo reverts the first
        QCOMPARE(memo->text(), QStringLiteral("abc"));

        memo->setText(QStringLiteral("hello"));
        memo->setSelectionStart(1);
        memo->setSelectionLength(3);
        // Deletes the selected ell.
        QTest::keyClick(widget.get(), Qt::Key_Delete);
        QCOMPARE(memo->text(), QStringLiteral("ho"));
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        memo->controlUndo();
        QCOMPARE(memo->text(), QStringLiteral("hello"));
        QCOMPARE(memo->selectedText(), QStringLiteral("ell"));   // the restored text comes back selected
        QCOMPARE(changes.count(), 1);

        memo->replaceSelection(QStringLiteral("!"));   // a program edit empties the history
        const QString after = memo->text();
        memo->controlUndo();
        // There is nothing to undo, so the text stays as it is.
        QCOMPARE(memo->text(), after);
    }

    void selTextEffects()
    {
        memo->setText(QStringLiteral("abc"));
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        memo->setSelectionStart(1);
        memo->replaceSelection(QString());   // nothing selected, nothing given: nothing at all
        QCOMPARE(changes.count(), 0);
        QVERIFY(!memo->modified());
        memo->setSelectionLength(1);
        // Replaces the selected b with X CR LF Y. The caret goes after it, at 1 + 4 = 5.
        memo->replaceSelection(QStringLiteral("X\r\nY"));
        QCOMPARE(memo->text(), QStringLiteral("aX\r\nYc"));
        QCOMPARE(memo->selectionStart(), 5);
        QCOMPARE(memo->selectionLength(), 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(memo->modified());
    }

    void clearIsSilent()
    {
        memo->setText(QStringLiteral("abc"));
        memo->setModified(true);
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        // clear empties the text without emitting changed, and leaves the memo unmodified.
        memo->clear();
        QCOMPARE(memo->text(), QString());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!memo->modified());
    }

    void clipboardUsesDesktopBreaks()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        memo->setText(QStringLiteral("a\r\nb"));
        memo->selectAll();
        memo->copyToClipboard();
        // CR LF becomes LF on the clipboard, and copying does not mark the memo modified.
        QCOMPARE(clipboard->text(), QStringLiteral("a\nb"));
        QVERIFY(!memo->modified());

        memo->setSelectionStart(4);
        // The LF from the clipboard becomes CR LF in the memo; the paste goes in at the end,
        // position 4.
        clipboard->setText(QStringLiteral("x\ny"));
        QSignalSpy changes(memo.get(), &EditSurface::changed);
        memo->pasteFromClipboard();
        QCOMPARE(memo->text(), QStringLiteral("a\r\nbx\r\ny"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(memo->modified());
        memo->controlUndo();   // paste is the user's own step
        QCOMPARE(memo->text(), QStringLiteral("a\r\nb"));

        memo->setSelectionStart(0);
        memo->setSelectionLength(1);
        memo->cutToClipboard();
        QCOMPARE(clipboard->text(), QStringLiteral("a"));
        QCOMPARE(memo->text(), QStringLiteral("\r\nb"));

        clipboard->clear();
        // With the clipboard cleared, paste changes nothing.
        memo->pasteFromClipboard();
        QCOMPARE(memo->text(), QStringLiteral("\r\nb"));
        memo->setSelectionLength(0);
        memo->copyToClipboard();   // nothing selected: the clipboard is left alone
        QCOMPARE(clipboard->text(), QString());
    }

    // Qt's own editor puts U+2028 in for Shift+Enter and ignores Enter with
    // Ctrl or Alt: here every Enter is the memo's line break.
    void enterWithAnyModifierBreaksTheLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");   // empty: the key's own
        QTest::newRow("enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << QString();
        QTest::newRow("shift") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QString();
        QTest::newRow("ctrl") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString();
        QTest::newRow("alt") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << QString();
        QTest::newRow("meta") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier) << QString();
        QTest::newRow("ctrl+shift") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << QString();
        QTest::newRow("keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << QString();
        QTest::newRow("shift, keypad") << int(Qt::Key_Enter) << (Qt::ShiftModifier | Qt::KeypadModifier) << QString();
        QTest::newRow("a key that types a line separator")
            << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << QString(QChar(QChar::LineSeparator));
        QTest::newRow("a key that types a paragraph separator")
            << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << QString(QChar(QChar::ParagraphSeparator));
    }
    void enterWithAnyModifierBreaksTheLine()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        memo->setText(QStringLiteral("ab"));
        memo->setSelectionStart(1);
        // Rows that carry text send a raw key event with that text; the others send a plain key
        // click.
        if (text.isEmpty())
            QTest::keyClick(widget.get(), Qt::Key(key), modifiers);
        else
            QTest::sendKeyEvent(QTest::Click, widget.get(), Qt::Key(key), text, modifiers);
        QTest::keyClicks(widget.get(), "x");
        // Whatever the key, one CR LF goes in at position 1, and the x typed after it lands behind
        // the break.
        QCOMPARE(memo->text(), QStringLiteral("a\r\nxb"));
        QCOMPARE(memo->lineCount(), 2);
        QVERIFY(memo->modified());
    }

    // Other programs break lines with U+2028 and U+2029 too; what comes in
    // by paste, drop or an input method breaks the memo's way. A file's own
    // separators stay as they are (textComesBackUnchanged).
    void breaksFromOutsideBecomeCrLf_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"paste command", "paste key", "drop", "input method"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void breaksFromOutsideBecomeCrLf()
    {
        QFETCH(QString, way);
        // The incoming text holds U+2028, U+2029 and LF, each of which comes out as CR LF in the
        // expected text. The no-break space and U+0085 stay as they are.
        const QString incoming = QString::fromUtf16(u"1\u20282\u20293\n4\u00a05\u0085");
        const QString expected = QString::fromUtf16(u"a1\r\n2\r\n3\r\n4\u00a05\u0085b");
        memo->setText(QStringLiteral("ab"));
        memo->setSelectionStart(1);
        widget->setFocus();
        if (way == u"paste command" || way == u"paste key") {
            QGuiApplication::clipboard()->setText(incoming);
            if (way == u"paste command")
                memo->pasteFromClipboard();
            else
                QTest::keyClick(widget.get(), Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == u"drop") {
            QMimeData data;
            data.setText(incoming);
            // The drop lands at the caret, position 1, so the text goes in between a and b.
            const QPoint at = widget->caretRect().center();
            // Enter, move and drop are sent in turn, as a real drag would send them, to the
            // viewport.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(widget->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(widget->viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(widget->viewport(), &drop);
            // Only an accepted drop puts the text in.
            QVERIFY(drop.isAccepted());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(incoming);
            QApplication::sendEvent(widget.get(), &commit);
        }
        QCOMPARE(memo->text(), expected);
        // Three breaks make four lines.
        QCOMPARE(memo->lineCount(), 4);
    }

    // The editor's own copy keys and a drag hand out the text as it stands,
    // as plain text with the desktop's breaks, like the Copy command.
    void ownCopyHandsOutTheTextAsItStands()
    {
        const QString text = QString::fromUtf16(u"a\u00a0b\u2029c\r\nd");
        memo->setText(text);
        memo->selectAll();
        widget->setFocus();
        QGuiApplication::clipboard()->clear();
        // Ctrl+Insert is a copy key.
        QTest::keyClick(widget.get(), Qt::Key_Insert, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        // Only CR LF changes, to LF; the no-break space and U+2029 stay.
        QCOMPARE(copied->text(), QString::fromUtf16(u"a\u00a0b\u2029c\nd"));
        // Plain text only, with no HTML alongside.
        QVERIFY(!copied->hasHtml());
        QCOMPARE(memo->text(), text);
    }

    // Every change, whatever makes it, is told as it happened: the changes
    // told, applied in turn to a copy, give the memo's text (the journal
    // keeps the unsaved text so).
    void everyKindOfEditIsToldAsItHappened()
    {
        // A fixed seed makes the random edits repeat from run to run.
        QRandomGenerator random(7);
        memo->setText(QString::fromUtf16(u"first line\r\n二行目の文\r\n\r\nlast \u2029 line"));
        widget->setFocus();
        QString told = memo->text();
        // Replays each edited signal on told. The signal counts a CR LF as one character, so
        // removed is turned into UTF-16 units here.
        connect(memo.get(), &EditSurface::edited, this, [&told](int position, int removed, const QString &inserted) {
            // A removed line break counts as one character.
            qsizetype units = 0;
            // For example, removing 2 where the text reads CR LF then x takes 3 units.
            for (int i = 0; i < removed; ++i)
                units += told.mid(position + units, 2) == QStringLiteral("\r\n") ? 2 : 1;
            told.replace(position, units, inserted);
        });
        const auto documentText = [&told] { return told; };
        const QList<QPair<int, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_A, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier},
            {Qt::Key_Return, Qt::ShiftModifier},
            {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Delete, Qt::NoModifier},
            {Qt::Key_Backspace, Qt::ControlModifier},
            {Qt::Key_Delete, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_X, Qt::ControlModifier},
            {Qt::Key_Insert, Qt::ShiftModifier},
            {Qt::Key_Tab, Qt::NoModifier},
        };
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nline"));
        // 400 random steps, each from a random caret, with a selection of up to five characters a
        // quarter of the time. Each step is a surface call, an input-method commit or one of the
        // keys above.
        for (int step = 0; step < 400; ++step) {
            const int length = memo->textLength();
            memo->setSelectionStart(int(random.bounded(length + 1)));
            memo->setSelectionLength(random.bounded(4) == 0 ? int(random.bounded(6)) : 0);
            switch (random.bounded(6)) {
            case 0:
                memo->replaceSelection(QStringLiteral("[\r\n]"));
                break;
            case 1:
                // The line may be one past the last, where setLine writes nothing.
                memo->setLine(int(random.bounded(memo->lineCount() + 1)), QStringLiteral("set"));
                break;
            case 2:
                // Prefixes "> " through prefixLines, with a random second argument from 0 to 2.
                memo->prefixLines(0, random.bounded(3), u"> ", 1'000'000'000);
                break;
            case 3: {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("日本\n語"));
                QApplication::sendEvent(widget.get(), &commit);
                break;
            }
            default: {
                const auto &[key, modifiers] = keys[random.bounded(int(keys.size()))];
                QTest::keyClick(widget.get(), Qt::Key(key), modifiers);
            }
            }
            // After each step the replayed text equals the memo's text.
            QCOMPARE(memo->text(), documentText());
            QCOMPARE(memo->textLength(), memo->text().size());
        }
        // Undo is told as an edit too.
        memo->controlUndo();
        QCOMPARE(memo->text(), documentText());
        memo->clear();
        QCOMPARE(memo->text(), QString());
    }

    // A text put in a slice at a time ends as setText leaves it, whatever
    // falls where a slice ends; the memo is never modified meanwhile.
    void fillEndsAsAWrite_data()
    {
        QTest::addColumn<QString>("text");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::newRow("short") << QStringLiteral("a\r\nb");
        // Texts sized to cross slice ends: many lines, surrogate pairs over one long line, and
        // separators repeated thousands of times.
        QTest::newRow("many lines") << QStringLiteral("line of text\r\n").repeated(20'000);
        QTest::newRow("pairs over a long line") << pair.repeated(70'000);
        // Puts a CR LF straddling the 64 × 1024 mark, where the row's name places a slice end.
        QTest::newRow("a break where a slice ends")
            << QString(64 * 1024 - 1, u'x') + QStringLiteral("\r\n") + QString(64 * 1024 - 1, u'y') + QStringLiteral("\r\n");
        QTest::newRow("stand-ins") << QString::fromUtf16(u"a\u2029b\r\n\uFDD0").repeated(30'000);
    }
    void fillEndsAsAWrite()
    {
        QFETCH(QString, text);
        memo->setText(QStringLiteral("before"));
        memo->setSelectionStart(3);
        QSignalSpy edits(memo.get(), &EditSurface::edited);
        QSignalSpy finished(memo.get(), &EditSurface::fillFinished);
        // startFill puts the text in over time, and filling() is true until it ends.
        memo->startFill(text);
        QVERIFY(memo->filling());
        bool everModified = false;
        bool alwaysAPrefix = true;
        // Polls until fillFinished arrives, noting whether the memo was ever modified and whether
        // the text so far was always a start of the full text.
        QVERIFY(QTest::qWaitFor([&] {
            everModified = everModified || memo->modified();
            alwaysAPrefix = alwaysAPrefix && (!memo->filling() || text.startsWith(memo->text()));
            return !finished.isEmpty();
        },
                                60'000));   // the sanitizer build on a busy machine takes its time
        QVERIFY(!everModified);
        QVERIFY(alwaysAPrefix);
        QVERIFY(!memo->filling());
        QCOMPARE(memo->text(), text);
        QVERIFY(!memo->modified());
        QCOMPARE(memo->selectionStart(), 0);
        // The change is told once, as a write of the whole text.
        QCOMPARE(edits.size(), 1);
        // The removed count in the single edited signal is 6, the length of "before", and the
        // inserted text is the whole new text.
        QCOMPARE(edits.first().at(1).toInt(), 6);
        QCOMPARE(edits.first().at(2).toString(), text);
        // A write ends a fill under way.
        memo->startFill(text);
        memo->setText(QStringLiteral("after"));
        QVERIFY(!memo->filling());
        // A short wait, so that any slice still pending would show up in the text.
        QTest::qWait(10);
        QCOMPARE(memo->text(), QStringLiteral("after"));
    }

    void caretMoveKeepsTheView()
    {
        QString text;
        for (int i = 0; i < 500; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        memo->setText(text);
        QScrollBar *v = widget->verticalScrollBar();
        // After scrolling to 200, a caret move to 10, which lies off the view, does not scroll.
        v->setValue(200);
        memo->setSelectionStart(10);
        QCOMPARE(v->value(), 200);
        memo->setSelectionLength(memo->lineStart(400) - 10);   // the caret end is scrolled into view
        QVERIFY(v->value() > 300);
        // scrollLines moves the view by lines: 50 lines up still leaves it above 250.
        memo->scrollLines(-50);
        QVERIFY(v->value() > 250);
        // A huge step up stops at the top, 0.
        memo->scrollLines(-100000);
        QCOMPARE(v->value(), 0);
    }
};

QTEST_MAIN(TestEditSurface)
#include "tst_editsurface.moc"

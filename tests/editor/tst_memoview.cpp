#include "editor/MemoView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>

#include <memory>

// The memo's view on its own, shown on the offscreen platform: what a
// person does with keys, the mouse and an input method, and what it shows.
class TestMemoView : public QObject {
    Q_OBJECT

    std::unique_ptr<MemoDocument> document;
    std::unique_ptr<MemoView> view;

    void setText(const QString &text)
    {
        view->document().setText(TextStore(text));
        view->setSelection(0, 0);
    }
    QString text() const { return view->document().text().toString(); }
    void settle()
    {
        QTRY_VERIFY(view->layout().allExact());
    }
    // The viewport point of a position's caret, on its line's middle.
    QPoint pointOf(qsizetype position)
    {
        const qsizetype anchor = view->anchor();
        const qsizetype caret = view->position();
        view->setSelection(position, position, MemoView::Scroll::Keep);
        const QRect rect = view->caretRect();
        view->setSelection(anchor, caret, MemoView::Scroll::Keep);
        return QPoint(rect.x() + 1, rect.center().y());
    }

private slots:
    void init()
    {
        document = std::make_unique<MemoDocument>();
        view = std::make_unique<MemoView>(*document);
        view->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
    }
    void cleanup()
    {
        view.reset();
        document.reset();
    }

    // Typing, Enter (with any modifier) as CR LF, Backspace over a whole line
    // break, Delete, and typing over a selection.
    void typing()
    {
        QTest::keyClicks(view.get(), QStringLiteral("ab"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(view.get(), QStringLiteral("c\td"));
        QCOMPARE(text(), QStringLiteral("ab\r\n\r\nc\td"));
        QTest::keyClick(view.get(), Qt::Key_Home);
        QTest::keyClick(view.get(), Qt::Key_Backspace);   // the whole CR LF
        QCOMPARE(text(), QStringLiteral("ab\r\nc\td"));
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(text(), QStringLiteral("ab\r\n\td"));
        view->setSelection(0, 2);
        QTest::keyClicks(view.get(), QStringLiteral("xyz"));
        QCOMPARE(text(), QStringLiteral("xyz\r\n\td"));
        QCOMPARE(view->position(), 3);
        QVERIFY(view->document().modified());
    }

    // Keys with Ctrl, Alt or Meta belong to shortcuts and the menus'
    // mnemonics: the memo neither types them nor takes them from those.
    void commandKeysAreNotTyped()
    {
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
            QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_V, modifiers, QStringLiteral("v"));
            QApplication::sendEvent(view.get(), &shortcut);
            QVERIFY(!shortcut.isAccepted());
            QTest::keyClick(view.get(), Qt::Key_V, modifiers);
        }
        QCOMPARE(text(), QString());
        QKeyEvent typed(QEvent::ShortcutOverride, Qt::Key_V, Qt::ShiftModifier, QStringLiteral("V"));
        QApplication::sendEvent(view.get(), &typed);
        QVERIFY(typed.isAccepted());
    }

    // The control's own undo: a run of typing is one step, a second undo
    // reverts the first, and a caret move ends the run.
    void undoSteps()
    {
        QTest::keyClicks(view.get(), QStringLiteral("abc"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QString());
        QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("abc"));
        QCOMPARE(view->selectedText(), QStringLiteral("abc"));
        QTest::keyClick(view.get(), Qt::Key_End);
        QTest::keyClick(view.get(), Qt::Key_Left);
        QTest::keyClicks(view.get(), QStringLiteral("X"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("abc"));
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QCOMPARE(text(), QStringLiteral("c"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("abc"));
        QCOMPARE(view->selectedText(), QStringLiteral("ab"));   // what came back is selected
    }

    // Undo takes back the last run of typing, of deletion, a cut or a
    // paste: a paste or a cut is a step of its own, joined neither by the
    // typing before it nor by the typing after it.
    void aPasteOrACutIsAStepOfItsOwn_data()
    {
        QTest::addColumn<QString>("keys");   // letters typed; P: paste "XY"; C: cut the last two units; B: Backspace
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("undone");
        QTest::newRow("typing, then a paste") << "abP"
                                              << "abXY"
                                              << "ab";
        QTest::newRow("a paste, then typing") << "PcD"
                                              << "XYcD"
                                              << "XY";
        QTest::newRow("typing, a paste, typing") << "aPb"
                                                 << "aXYb"
                                                 << "aXY";
        QTest::newRow("two pastes") << "PP"
                                    << "XYXY"
                                    << "XY";
        QTest::newRow("typing, then a cut") << "abcdC"
                                            << "ab"
                                            << "abcd";
        QTest::newRow("a cut, then typing") << "abcdCx"
                                            << "abx"
                                            << "ab";
        QTest::newRow("a paste, then deleting") << "PB"
                                                << "X"
                                                << "XY";
        QTest::newRow("typing and deleting") << "abcBB"
                                             << "a"
                                             << "abc";
    }
    void aPasteOrACutIsAStepOfItsOwn()
    {
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(QString, undone);
        for (const QChar key : keys) {
            if (key == u'P') {
                view->paste(QStringLiteral("XY"));
            } else if (key == u'C') {
                view->setSelection(view->position() - 2, view->position());
                view->cut();
            } else if (key == u'B') {
                QTest::keyClick(view.get(), Qt::Key_Backspace);
            } else {
                QTest::keyClicks(view.get(), QString(key));
            }
        }
        QCOMPARE(text(), after);
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), undone);
    }

    // Arrows step over a line break and a surrogate pair whole; Ctrl+arrows
    // stop at every run of one kind of character.
    void movesByCharactersAndWords()
    {
        setText(QStringLiteral("a😀\r\nb"));
        QTest::keyClick(view.get(), Qt::Key_Right);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(view->position(), 3);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(view->position(), 5);
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("\r\n"));

        setText(QStringLiteral("「東京都庁カタカナ、ひらがな。漢字abc def」"));
        QList<qsizetype> stops;
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
            stops.append(view->position());
        }
        QCOMPARE(stops, QList<qsizetype>({1, 5, 9, 10, 14, 15, 17, 21, 24, 25}));
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("」"));
    }

    // Characters written with more than one code point, each at the start
    // of a line and followed by "x": the caret, the selection and Delete take
    // each whole; Backspace leaves no half (an accent or a kanji's selector
    // may go alone, as it was typed). Up and Down and a click beside the
    // character never land inside it, nor does a fold.
    void wholeCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("afterBackspace");
        QTest::newRow("e + combining acute") << QStringLiteral("e\u0301") << QStringLiteral("e");
        QTest::newRow("か + combining voiced mark") << QStringLiteral("か\u3099") << QStringLiteral("か");
        QTest::newRow("葛 + variation selector") << QStringLiteral("葛\U000E0100") << QStringLiteral("葛");
        QTest::newRow("heart + emoji selector") << QStringLiteral("\u2764\uFE0F") << QString();
        QTest::newRow("thumbs-up + skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << QString();
        QTest::newRow("flag of Japan") << QStringLiteral("\U0001F1EF\U0001F1F5") << QString();
        QTest::newRow("family joined by ZWJ") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << QString();
        QTest::newRow("keycap 1") << QStringLiteral("1\uFE0F\u20E3") << QString();
    }
    void wholeCharacters()
    {
        QFETCH(QString, character);
        QFETCH(QString, afterBackspace);
        const QString before = QStringLiteral("ab\r\n");
        const QString memo = before + character + QStringLiteral("x\r\ncd");
        const qsizetype start = before.size();
        const qsizetype end = start + character.size();

        setText(memo);
        view->setSelection(start, start);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(view->position(), end);
        QTest::keyClick(view.get(), Qt::Key_Left);
        QCOMPARE(view->position(), start);
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), character);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), character);
        view->setSelection(end, end);
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), character);

        view->setSelection(start, start);
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(text(), before + QStringLiteral("x\r\ncd"));

        setText(memo);
        view->setSelection(end, end);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QCOMPARE(text(), before + afterBackspace + QStringLiteral("x\r\ncd"));
        QCOMPARE(view->position(), start + afterBackspace.size());

        // Down from a column inside the character's width, and clicks on
        // every pixel of it, land on its start or its end.
        setText(QStringLiteral("\u3000\r\n") + character + QStringLiteral("x"));
        const qsizetype second = 3;
        const QRect first = view->rectOf(second);
        const int right = view->rectOf(second + character.size()).left();
        for (int x = first.left(); x <= right; ++x) {
            const qsizetype at = view->positionAt(QPoint(x, first.center().y()));
            QVERIFY2(at == second || at == second + character.size(), qPrintable(QStringLiteral("%1 at x %2 of %3..%4").arg(at).arg(x).arg(first.left()).arg(right)));
        }
        for (int x = first.left() + 1; x < right; x += 2) {
            view->setSelection(0, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, view->caretRect().center().y()));
            QTest::keyClick(view.get(), Qt::Key_Down);
            QVERIFY2(view->position() == second || view->position() == second + character.size(),
                     qPrintable(QString::number(view->position())));
        }

        // Folded at a width narrower than the characters, and in a long
        // unfolded line, no line and no click parts one.
        setText(character.repeated(40));
        view->resize(60, 200);
        settle();
        QVERIFY(view->layout().lineCountAsItStands() > 4);
        for (int line = 0; line < 4; ++line) {
            QTest::keyClick(view.get(), Qt::Key_End);
            QCOMPARE(view->position() % character.size(), 0);
            QTest::keyClick(view.get(), Qt::Key_Down);
            QCOMPARE(view->position() % character.size(), 0);
        }
        view->resize(300, 200);
        view->setWordWrap(false);
        setText(QString(5000, u'x') + character.repeated(4) + QStringLiteral("x"));
        view->setSelection(view->document().size(), view->document().size());
        const QRect longFirst = view->rectOf(5000);
        const int longRight = view->rectOf(5000 + 4 * character.size()).left();
        for (int x = longFirst.left(); x < longRight; ++x) {
            const qsizetype at = view->positionAt(QPoint(x, longFirst.center().y()));
            QCOMPARE((at - 5000) % character.size(), 0);
        }
    }

    // Home, End, Up and Down go by display lines; Up and Down keep to the
    // column they started in.
    void movesByDisplayLines()
    {
        setText(QString(200, u'x') + QStringLiteral("\r\nshort\r\n") + QString(200, u'y'));
        settle();
        QTest::keyClick(view.get(), Qt::Key_End);
        const qsizetype firstEnd = view->position();
        QVERIFY(firstEnd > 10 && firstEnd < 200);   // the first display line only
        QTest::keyClick(view.get(), Qt::Key_Down);
        QVERIFY(view->position() > firstEnd && view->position() < 200);
        QTest::keyClick(view.get(), Qt::Key_Home);
        QCOMPARE(view->position(), firstEnd);   // the second display line starts where the first ended
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->position(), view->document().size());
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->selectionStart(), 0);
        QCOMPARE(view->selectionEnd(), view->document().size());
    }

    // Clicking places the caret; dragging selects; Shift+click extends; a
    // double-click takes a run of one kind of character, a triple-click
    // the paragraph with its line break; the selection becomes the primary
    // selection.
    void mouse()
    {
        setText(QStringLiteral("東京都庁カタカナ、ひらがな\r\nsecond line"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(2));
        QCOMPARE(view->position(), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(6));
        QCOMPARE(view->selectedText(), QStringLiteral("都庁カタ"));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pointOf(6));
        QCOMPARE(view->selectedText(), QStringLiteral("カタカナ"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(6));   // the third click
        QCOMPARE(view->selectedText(), QStringLiteral("東京都庁カタカナ、ひらがな\r\n"));

        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pointOf(15));
        QTest::mouseMove(view->viewport(), pointOf(21));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pointOf(21));
        QCOMPARE(view->selectedText(), QStringLiteral("second"));
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("second"));
    }

    // An input method's text being composed shows at the caret and changes
    // nothing; its commit is typed text. The method is told of the caret's
    // paragraph and where the caret is on the screen.
    void inputMethod()
    {
        setText(QStringLiteral("前\r\n後"));
        view->setSelection(1, 1);
        QInputMethodEvent composing(QStringLiteral("にほんご"), {});
        QApplication::sendEvent(view.get(), &composing);
        QCOMPARE(text(), QStringLiteral("前\r\n後"));
        const QRect withPreedit = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本語"));
        QApplication::sendEvent(view.get(), &commit);
        QCOMPARE(text(), QStringLiteral("前日本語\r\n後"));
        QCOMPARE(view->position(), 4);
        QCOMPARE(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("前日本語"));
        QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
        const QRect after = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY(withPreedit.x() > 20 && after.x() > 20);
        QVERIFY(view->inputMethodQuery(Qt::ImEnabled).toBool());
        // What crosses a line break is told as the desktop writes it: an LF,
        // counting one.
        view->setSelection(7, 3);
        QCOMPARE(view->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("語\n後"));
        QCOMPARE(view->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), 3);
        view->setSelection(7, 7);
        QCOMPARE(view->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), 6);

        // Of a long paragraph, a stretch around the caret of whole characters.
        setText(QStringLiteral("e\u0301").repeated(600) + QStringLiteral("x"));
        view->setSelection(1201, 1201);
        const QString surrounding = view->inputMethodQuery(Qt::ImSurroundingText).toString();
        QVERIFY(surrounding.size() > 1000);
        QCOMPARE(surrounding.front(), u'e');
        QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), surrounding.size());
        QCOMPARE(view->inputMethodQuery(Qt::ImTextBeforeCursor, 4).toString(), QStringLiteral("e\u0301x"));
        setText(QStringLiteral("前日本語\r\n後"));
        view->setSelection(4, 4);
        view->setReadOnly(true);
        QVERIFY(!view->inputMethodQuery(Qt::ImEnabled).toBool());
        QTest::keyClicks(view.get(), QStringLiteral("x"));
        QCOMPARE(text(), QStringLiteral("前日本語\r\n後"));
    }

    // The view keeps its line while text above it changes and while the
    // lines are counted anew; the scroll bar follows in display lines.
    void theViewKeepsItsPlace()
    {
        QString lines;
        for (int i = 0; i < 300; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        setText(lines);
        settle();
        QScrollBar *v = view->verticalScrollBar();
        QCOMPARE(v->maximum(), 301 - view->linesPerPage());
        v->setValue(100);
        const qsizetype top = view->topPosition();
        QCOMPARE(view->document().text().mid(top, 8), QStringLiteral("line 100"));
        view->document().replace(0, 0, QStringLiteral("new\r\nnew\r\n"), MemoDocument::Origin::Program);
        QCOMPARE(view->document().text().mid(view->topPosition(), 8), QStringLiteral("line 100"));
        QCOMPARE(v->value(), 102);
        view->resize(200, 200);   // counted anew: the top stays on its text
        QCOMPARE(view->document().text().mid(view->topPosition(), 8), QStringLiteral("line 100"));
    }

    // Text dropped from elsewhere goes in where it is dropped; files are
    // left to the window.
    void drops()
    {
        setText(QStringLiteral("ab"));
        QMimeData text;
        text.setText(QStringLiteral("X\nY"));
        const QPoint at = pointOf(1);
        QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &drop);
        QCOMPARE(this->text(), QStringLiteral("aX\r\nYb"));

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
        QDragEnterEvent fileEnter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &fileEnter);
        QVERIFY(!fileEnter.isAccepted());
    }

    // With word wrap off, a line of a million characters is edited and
    // shown without laying it all out.
    void aVeryLongLine()
    {
        view->setWordWrap(false);
        setText(QString(1'000'000, u'x'));
        view->setSelection(view->document().size(), view->document().size());
        QTest::keyClicks(view.get(), QStringLiteral("end"));
        QCOMPARE(view->document().text().mid(view->document().size() - 4, 4), QStringLiteral("xend"));
        QVERIFY(view->horizontalScrollBar()->value() > 1'000'000);
        const QRect caret = view->caretRect();
        QVERIFY(view->viewport()->rect().contains(caret.center()));
        QCOMPARE(view->positionAt(caret.center()), view->document().size());
        // Back at its start, drawn from there; the margin left of it is its start.
        QTest::keyClick(view.get(), Qt::Key_Home);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        view->viewport()->repaint();
        QCOMPARE(view->positionAt(QPoint(0, view->caretRect().center().y())), 0);
        QCOMPARE(view->positionAt(view->rectOf(3).center()), 3);
    }

    // A line holding a character of another font (Arabic, which the memo's
    // Japanese font lacks) keeps the memo's baseline and line height: its
    // letters stand where those of any other line do.
    void aFallbackFontKeepsTheBaseline()
    {
        view->setFont(QFont(QStringLiteral("IPAGothic"), 12));
        // Empty lines between them: each line's ink is looked for a line above and below it.
        setText(QStringLiteral("xx\r\n\r\nx\u0645\u0631\u062D\u0628\u0627\r\n\r\nxx"));
        view->setSelection(18, 18);   // the caret beside no x it is looked for at
        const QImage shown = view->viewport()->grab().toImage();
        // The highest and the lowest row of ink of the x at a position, from its line's top.
        const auto inkOfX = [&](qsizetype position) {
            const QRect x = view->rectOf(position);
            int top = -1;
            int bottom = -1;
            for (int y = std::max(0, x.top() - x.height()); y < std::min(shown.height(), x.bottom() + x.height()); ++y) {
                for (int column = x.left(); column <= x.right(); ++column) {
                    if (shown.pixelColor(column, y).lightness() < 128) {
                        top = top < 0 ? y - x.top() : top;
                        bottom = y - x.top();
                    }
                }
            }
            return std::pair(top, bottom);
        };
        const auto plain = inkOfX(0);
        QVERIFY(plain.first >= 0);
        QCOMPARE(inkOfX(6), plain);
        QCOMPARE(inkOfX(16), plain);
        QCOMPARE(view->rectOf(16).top() - view->rectOf(6).top(), view->rectOf(6).top() - view->rectOf(0).top());
    }

    // Marks have no width: a letter under thousands of them puts them all
    // in view at once, and only a line's worth is laid out. The caret past
    // them is still drawn where it stands.
    void aLetterUnderManyMarks()
    {
        view->setWordWrap(false);
        setText(QStringLiteral("a") + QString(20000, QChar(0x0301)) + QStringLiteral("x"));
        view->setSelection(view->document().size(), view->document().size());
        const QRect caret = view->caretRect();
        QVERIFY(view->viewport()->rect().contains(caret.center()));
        QVERIFY(caret.left() > view->rectOf(0).right());   // right of the letter and its marks
        const QImage shown = view->viewport()->grab().toImage();
        const QColor ink = view->palette().color(QPalette::Text);
        // A caret is a column of ink as high as the line, give or take the
        // pixel its x rounds to.
        int inked = 0;
        for (int x = caret.left() - 1; x <= caret.left() + 1; ++x) {
            int column = 0;
            for (int y = caret.top(); y <= caret.bottom(); ++y)
                column += shown.pixelColor(x, y) == ink ? 1 : 0;
            inked = std::max(inked, column);
        }
        QCOMPARE(inked, caret.height());
    }

    // A character beyond the BMP in a long unfolded line takes its width once,
    // not once for each half of its surrogate pair, and a click never parts
    // the pair.
    void pairsInAVeryLongLine()
    {
        view->setWordWrap(false);
        const QString pair = QString::fromUtf16(u"\U0001F600");
        const qsizetype longStart = 5000;
        setText(QString(longStart, u'x') + pair.repeated(4) + QStringLiteral("x"));
        view->setSelection(view->document().size(), view->document().size());
        const int width = view->rectOf(longStart + 8).left() - view->rectOf(longStart).left();
        const qreal expected = 4 * QFontMetricsF(view->font()).horizontalAdvance(pair);
        QVERIFY2(std::abs(width - expected) <= 1, qPrintable(QStringLiteral("%1, not %2").arg(width).arg(expected)));
        for (qsizetype at = longStart; at < longStart + 8; at += 2) {
            const QRect first = view->rectOf(at);
            const QRect next = view->rectOf(at + 2);
            for (int x = first.left(); x < next.left(); ++x)
                QCOMPARE((view->positionAt(QPoint(x, first.center().y())) - longStart) % 2, 0);
        }
    }
};

QTEST_MAIN(TestMemoView)
#include "tst_memoview.moc"

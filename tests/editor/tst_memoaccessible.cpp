#include "editor/MemoAccessible.h"
#include "editor/MemoView.h"
#include "editor/TextBreaks.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

// Qt tells the accessibility layer of changes only while it is active, as it
// is when a screen reader runs; the offscreen platform has no screen reader,
// so the tests switch it on as Qt's own accessibility tests do.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <memory>

namespace {

// An event as a screen reader's bridge gets it.
struct Told {
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1;   // where the text changed, or where the selection starts
    QString removed;
    QString inserted;
    int cursor = -1;
    int selectionEnd = -1;
};

QList<Told> &told()
{
    static QList<Told> events;
    return events;
}

void record(QAccessibleEvent *event)
{
    if (!qobject_cast<MemoView *>(event->object()))
        return;
    Told t;
    t.type = event->type();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        t.position = e->changePosition();
        t.inserted = e->textInserted();
        t.cursor = e->cursorPosition();
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        t.position = e->changePosition();
        t.removed = e->textRemoved();
        t.cursor = e->cursorPosition();
        break;
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        t.position = e->changePosition();
        t.removed = e->textRemoved();
        t.inserted = e->textInserted();
        t.cursor = e->cursorPosition();
        break;
    }
    case QAccessible::TextCaretMoved:
        t.cursor = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        t.position = e->selectionStart();
        t.selectionEnd = e->selectionEnd();
        t.cursor = e->cursorPosition();
        break;
    }
    default:
        return;
    }
    told().append(t);
}

void setAccessibilityActive(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

using Boundary = QAccessible::TextBoundaryType;

}   // namespace

// The memo's view as a screen reader reaches it: through the interface Qt
// hands out for the widget, as the desktop's accessibility bridge asks.
class TestMemoAccessible : public QObject {
    Q_OBJECT

    std::unique_ptr<MemoDocument> document;
    std::unique_ptr<MemoView> view;
    QAccessibleInterface *memo = nullptr;

    QAccessibleTextInterface *text() const { return memo->textInterface(); }
    QAccessibleEditableTextInterface *editable() const { return memo->editableTextInterface(); }
    QString memoText() const { return view->document().text().toString(); }
    // The memo's text as the screen reader gets it: LF breaks.
    QString desktopText() const { return textbreaks::toDesktop(memoText()); }
    void setText(const QString &text)
    {
        view->document().setText(TextStore(text));
        view->document().setModified(false);   // as a file just opened
        view->setSelection(0, 0);
    }
    void settle() { QTRY_VERIFY(view->layout().allExact()); }
    // Japanese comes in as an input method's commits, one for each string.
    void commit(const QStringList &strings)
    {
        for (const QString &string : strings) {
            QInputMethodEvent event;
            event.setCommitString(string);
            QApplication::sendEvent(view.get(), &event);
        }
    }
    // "text@start" of what a query hands out.
    static QString piece(const QString &text, int start) { return QStringLiteral("%1@%2").arg(text).arg(start); }
    // What one of the three queries hands out, as "text@start".
    using Query = QString (QAccessibleTextInterface::*)(int, Boundary, int *, int *) const;
    QString ask(Query query, int offset, Boundary type) const
    {
        int start = 0;
        int end = 0;
        const QString found = (text()->*query)(offset, type, &start, &end);
        return start < 0 ? piece(found, start) : checked(found, start, end);
    }
    // The offsets handed out must name the text handed out.
    QString checked(const QString &found, int start, int end) const
    {
        if (text()->text(start, end) != found)
            return QStringLiteral("offsets %1-%2 do not name '%3'").arg(start).arg(end).arg(found);
        return piece(found, start);
    }
    // A position's caret, in the viewport, on its line's middle.
    QPoint pointOf(qsizetype position)
    {
        const QRect rect = view->rectOf(position);
        return QPoint(rect.x() + 1, rect.center().y());
    }

private slots:
    void initTestCase()
    {
        MemoAccessible::install();
        QAccessible::installUpdateHandler(record);
        setAccessibilityActive(true);
    }
    void cleanupTestCase()
    {
        setAccessibilityActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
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
        memo = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(memo);
        told().clear();
    }
    void cleanup()
    {
        view.reset();
        document.reset();
        memo = nullptr;
    }

    // An editable, multi-line text; read-only when the memo is; its
    // children are the scroll bars, and the text area is the memo itself.
    void whatTheMemoIs()
    {
        QCOMPARE(memo->role(), QAccessible::EditableText);
        QVERIFY(text() && editable());
        QAccessible::State state = memo->state();
        QVERIFY(state.multiLine && state.editable && state.focused && state.selectableText);
        QVERIFY(!state.readOnly);
        view->setReadOnly(true);
        state = memo->state();
        QVERIFY(state.readOnly && !state.editable);

        QCOMPARE(memo->childCount(), 1);   // the vertical scroll bar; word wrap leaves out the other
        QAccessibleInterface *bar = memo->child(0);
        QVERIFY(bar);
        QVERIFY(qobject_cast<QWidget *>(bar->object())->isAncestorOf(view->verticalScrollBar()));
        QCOMPARE(memo->indexOfChild(bar), 0);
        const QPoint overText = view->viewport()->mapToGlobal(QPoint(20, 20));
        QCOMPARE(memo->childAt(overText.x(), overText.y()), nullptr);
        const QPoint overBar = bar->rect().center();
        QCOMPARE(memo->childAt(overBar.x(), overBar.y()), bar);
    }

    // The text, its length and the caret, after typing and after clicks.
    void readsTextAndCaret()
    {
        commit({QStringLiteral("日本語"), QStringLiteral("のメモ")});
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClicks(view.get(), QStringLiteral("abc"));
        commit({QStringLiteral("😀")});
        // The desktop's language: an LF for the break, which counts one.
        QCOMPARE(memoText(), QStringLiteral("日本語のメモ\r\nabc😀"));
        const QString typed = QStringLiteral("日本語のメモ\nabc😀");
        QCOMPARE(text()->characterCount(), typed.size());
        QCOMPARE(text()->text(0, text()->characterCount()), typed);
        QCOMPARE(text()->text(0, -1), typed);
        QCOMPARE(text()->text(3, 10), QStringLiteral("のメモ\nabc"));
        QCOMPARE(text()->text(6, 7), QStringLiteral("\n"));
        QCOMPARE(memo->text(QAccessible::Value), typed);
        QCOMPARE(text()->cursorPosition(), typed.size());

        QTest::keyClick(view.get(), Qt::Key_Home);
        QCOMPARE(text()->cursorPosition(), 7);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(2));
        QCOMPARE(text()->cursorPosition(), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(10));   // before the c
        QCOMPARE(text()->cursorPosition(), 9);
    }

    // What each kind of boundary takes, and what comes before and after it,
    // on Latin and Japanese text the memo holds with CR LF breaks, read with
    // LF breaks (word wrap off: a display line is a paragraph).
    void boundaries_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("wantBefore");
        QTest::addColumn<QString>("wantAt");
        QTest::addColumn<QString>("wantAfter");

        const QString chars = QStringLiteral("a😀\r\nb");
        QTest::newRow("char: a surrogate pair") << chars << 1 << int(QAccessible::CharBoundary) << piece("a", 0)
                                                << piece("😀", 1) << piece("\n", 3);
        QTest::newRow("char: half a pair") << chars << 2 << int(QAccessible::CharBoundary) << piece("a", 0)
                                           << piece("😀", 1) << piece("\n", 3);
        QTest::newRow("char: the line break") << chars << 3 << int(QAccessible::CharBoundary) << piece("😀", 1)
                                              << piece("\n", 3) << piece("b", 4);
        QTest::newRow("char: the end") << chars << 5 << int(QAccessible::CharBoundary) << piece("b", 4)
                                       << piece("", 5) << piece("", -1);
        QTest::newRow("char: the start") << chars << 0 << int(QAccessible::CharBoundary) << piece("", -1)
                                         << piece("a", 0) << piece("😀", 1);

        const QString clusters = QStringLiteral("e\u0301\U0001F1EF\U0001F1F5\U0001F468\u200D\U0001F469x");
        QTest::newRow("char: an accent written apart") << clusters << 1 << int(QAccessible::CharBoundary)
                                                       << piece("", -1) << piece("e\u0301", 0)
                                                       << piece("\U0001F1EF\U0001F1F5", 2);
        QTest::newRow("char: inside a flag") << clusters << 4 << int(QAccessible::CharBoundary)
                                             << piece("e\u0301", 0) << piece("\U0001F1EF\U0001F1F5", 2)
                                             << piece("\U0001F468\u200D\U0001F469", 6);
        QTest::newRow("char: inside a ZWJ sequence") << clusters << 9 << int(QAccessible::CharBoundary)
                                                     << piece("\U0001F1EF\U0001F1F5", 2)
                                                     << piece("\U0001F468\u200D\U0001F469", 6) << piece("x", 11);

        const QString latin = QStringLiteral("  hello  world, again\r\nnext");
        QTest::newRow("word: leading blanks") << latin << 1 << int(QAccessible::WordBoundary) << piece("", -1)
                                              << piece("  ", 0) << piece("hello  ", 2);
        QTest::newRow("word: with its blanks") << latin << 8 << int(QAccessible::WordBoundary) << piece("  ", 0)
                                               << piece("hello  ", 2) << piece("world", 9);
        QTest::newRow("word: before punctuation") << latin << 9 << int(QAccessible::WordBoundary)
                                                  << piece("hello  ", 2) << piece("world", 9) << piece(", ", 14);
        QTest::newRow("word: the line break") << latin << 21 << int(QAccessible::WordBoundary) << piece("again", 16)
                                              << piece("\n", 21) << piece("next", 22);
        QTest::newRow("word: the end") << latin << 26 << int(QAccessible::WordBoundary) << piece("\n", 21)
                                       << piece("next", 22) << piece("", -1);
        const QString japanese = QStringLiteral("東京都庁カタカナ、ひらがな。ＡＢＣ");
        QTest::newRow("word: kanji") << japanese << 2 << int(QAccessible::WordBoundary) << piece("", -1)
                                     << piece("東京都庁", 0) << piece("カタカナ", 4);
        QTest::newRow("word: hiragana") << japanese << 10 << int(QAccessible::WordBoundary) << piece("、", 8)
                                        << piece("ひらがな", 9) << piece("。", 13);
        QTest::newRow("word: full-width letters") << japanese << 15 << int(QAccessible::WordBoundary)
                                                  << piece("。", 13) << piece("ＡＢＣ", 14) << piece("", -1);

        const QString sentences = QStringLiteral("Hello world. Next one?\r\n今日は晴れ。明日は雨！\r\n\r\nEnd");
        QTest::newRow("sentence: latin") << sentences << 3 << int(QAccessible::SentenceBoundary) << piece("", -1)
                                         << piece("Hello world. ", 0) << piece("Next one?\n", 13);
        QTest::newRow("sentence: takes its line break")
            << sentences << 22 << int(QAccessible::SentenceBoundary) << piece("Hello world. ", 0)
            << piece("Next one?\n", 13) << piece("今日は晴れ。", 23);
        QTest::newRow("sentence: japanese") << sentences << 30 << int(QAccessible::SentenceBoundary)
                                            << piece("今日は晴れ。", 23) << piece("明日は雨！\n", 29)
                                            << piece("\n", 35);
        QTest::newRow("sentence: an empty line") << sentences << 35 << int(QAccessible::SentenceBoundary)
                                                 << piece("明日は雨！\n", 29) << piece("\n", 35)
                                                 << piece("End", 36);

        const QString paragraphs = QStringLiteral("一行目です\r\nsecond\r\n");
        for (const int type : {int(QAccessible::ParagraphBoundary), int(QAccessible::LineBoundary)}) {
            const char *name = type == int(QAccessible::LineBoundary) ? "line" : "paragraph";
            QTest::addRow("%s: the first", name) << paragraphs << 2 << type << piece("", -1)
                                                 << piece("一行目です\n", 0) << piece("second\n", 6);
            QTest::addRow("%s: at a line break", name) << paragraphs << 5 << type << piece("", -1)
                                                       << piece("一行目です\n", 0) << piece("second\n", 6);
            QTest::addRow("%s: the last", name) << paragraphs << 8 << type << piece("一行目です\n", 0)
                                                << piece("second\n", 6) << piece("", 13);
            QTest::addRow("%s: the empty end", name) << paragraphs << 13 << type << piece("second\n", 6)
                                                     << piece("", 13) << piece("", -1);
            QTest::addRow("%s: after a break at the start", name)
                << QStringLiteral("\r\nab") << 1 << type << piece("\n", 0) << piece("ab", 1) << piece("", -1);
            QTest::addRow("%s: an empty line between pairs", name)
                << QStringLiteral("😀\r\n\r\n😀") << 3 << type << piece("😀\n", 0) << piece("\n", 3)
                << piece("😀", 4);
        }
        QTest::newRow("char: a break at the start") << QStringLiteral("\r\nab") << 0 << int(QAccessible::CharBoundary)
                                                    << piece("", -1) << piece("\n", 0) << piece("a", 1);
        QTest::newRow("char: an empty line between pairs")
            << QStringLiteral("😀\r\n\r\n😀") << 3 << int(QAccessible::CharBoundary) << piece("\n", 2)
            << piece("\n", 3) << piece("😀", 4);
        QTest::newRow("char: a pair after breaks") << QStringLiteral("😀\r\n\r\n😀") << 5
                                                   << int(QAccessible::CharBoundary) << piece("\n", 3)
                                                   << piece("😀", 4) << piece("", -1);
        QTest::newRow("word: a break at the end") << QStringLiteral("語\r\n") << 1 << int(QAccessible::WordBoundary)
                                                  << piece("語", 0) << piece("\n", 1) << piece("", -1);
        QTest::newRow("past the end") << QStringLiteral("a\r\nb") << 4 << int(QAccessible::CharBoundary)
                                      << piece("", -1) << piece("", -1) << piece("", -1);
        QTest::newRow("no boundary") << QStringLiteral("ab\r\ncd") << 2 << int(QAccessible::NoBoundary)
                                     << piece("", -1) << piece("ab\ncd", 0) << piece("", -1);
        QTest::newRow("empty memo") << QString() << 0 << int(QAccessible::WordBoundary) << piece("", -1)
                                    << piece("", -1) << piece("", -1);
    }
    void boundaries()
    {
        QFETCH(QString, memo);
        QFETCH(int, offset);
        QFETCH(int, type);
        QFETCH(QString, wantBefore);
        QFETCH(QString, wantAt);
        QFETCH(QString, wantAfter);
        view->setWordWrap(false);
        setText(memo);
        view->setSelection(memo.size(), memo.size());   // the caret out of the way
        const auto boundary = Boundary(type);
        QCOMPARE(ask(&QAccessibleTextInterface::textBeforeOffset, offset, boundary), wantBefore);
        QCOMPARE(ask(&QAccessibleTextInterface::textAtOffset, offset, boundary), wantAt);
        QCOMPARE(ask(&QAccessibleTextInterface::textAfterOffset, offset, boundary), wantAfter);
    }

    // With word wrap on, a line is a display line: what one row of the view
    // shows, with the paragraph's line break on its last; the caret at the
    // end of a folded line (End puts it there) reads that line.
    void displayLines()
    {
        setText(QString(80, u'あ') + QStringLiteral("\r\n") + QString(250, u'x'));
        settle();
        const int size = text()->characterCount();
        QList<QString> lines;
        for (int offset = 0; offset < size;) {
            int start = 0;
            int end = 0;
            const QString line = text()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            QCOMPARE(start, offset);
            QVERIFY(end > start);
            // Every character of the line is on one row of the view, the
            // next line's first on another.
            const int row = text()->characterRect(start).top();
            for (int i = start; i < end; ++i)
                QCOMPARE(text()->characterRect(i).top(), row);
            if (end < size)
                QVERIFY(text()->characterRect(end).top() > row);
            lines.append(line);
            offset = end;
        }
        QVERIFY(lines.size() >= 4);   // both paragraphs fold
        QVERIFY(lines[0].size() < 80);
        QCOMPARE(lines.join(QString()), desktopText());
        QVERIFY(lines[lines.size() - 1].startsWith(u'x'));

        QTest::keyClick(view.get(), Qt::Key_End);
        const int fold = text()->cursorPosition();
        QCOMPARE(fold, lines[0].size());
        int start = 0;
        int end = 0;
        QCOMPARE(text()->textAtOffset(fold, QAccessible::LineBoundary, &start, &end), lines[0]);
        QCOMPARE(text()->textAfterOffset(fold, QAccessible::LineBoundary, &start, &end), lines[1]);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QTest::keyClick(view.get(), Qt::Key_Left);   // the same position, on the line after the fold
        QCOMPARE(text()->cursorPosition(), fold);
        QCOMPARE(text()->textAtOffset(fold, QAccessible::LineBoundary, &start, &end), lines[1]);
    }

    // A word, a sentence, a line or a paragraph of a huge unbroken text is
    // handed out in pieces that follow one another, a surrogate pair whole.
    void hugeRunsComeInPieces_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("word") << int(QAccessible::WordBoundary);
        QTest::newRow("sentence") << int(QAccessible::SentenceBoundary);
        QTest::newRow("line") << int(QAccessible::LineBoundary);
        QTest::newRow("paragraph") << int(QAccessible::ParagraphBoundary);
    }
    void hugeRunsComeInPieces()
    {
        QFETCH(int, type);
        const auto boundary = Boundary(type);
        constexpr int longest = int(MemoAccessible::kLongestPiece);
        view->setWordWrap(false);
        QString huge(3 * longest, u'a');
        huge.replace(longest - 1, 2, QStringLiteral("😀"));   // across where a piece would end
        setText(huge + QStringLiteral("\r\n"));
        const int offset = longest + 100;
        int start = 0;
        int end = 0;
        const QString piece = text()->textAtOffset(offset, boundary, &start, &end);
        QVERIFY(start <= offset && offset < end);
        QVERIFY(end - start <= 2 * longest + 2);
        QCOMPARE(piece.size(), end - start);
        QVERIFY(!piece.front().isLowSurrogate());
        int nextStart = 0;
        int nextEnd = 0;
        text()->textAfterOffset(offset, boundary, &nextStart, &nextEnd);
        QCOMPARE(nextStart, end);
        int previousStart = 0;
        int previousEnd = 0;
        text()->textBeforeOffset(offset, boundary, &previousStart, &previousEnd);
        QCOMPARE(previousEnd, start);
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            QCOMPARE(start, longest - 1);   // the pair goes with the piece after it
            text()->textAtOffset(longest - 1, boundary, &start, &end);
            QCOMPARE(start, longest - 1);
            QCOMPARE(previousStart, 0);
            QCOMPARE(nextEnd, huge.size() + 1);   // the last piece takes the line break
        }
    }

    // One selection: read, set, added in place of the one there, removed.
    void selection()
    {
        setText(QStringLiteral("日本語\r\nmemo"));
        QCOMPARE(text()->selectionCount(), 0);
        text()->setSelection(0, 1, 3);
        QCOMPARE(view->anchor(), 1);
        QCOMPARE(view->position(), 3);
        QCOMPARE(text()->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text()->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(1, 3));
        text()->addSelection(6, 3);   // backwards over the break: the caret at its start
        QCOMPARE(text()->selectionCount(), 1);
        QCOMPARE(view->anchor(), 7);   // "日本語\r\nme|mo"
        QCOMPARE(view->position(), 3);
        text()->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(3, 6));
        QCOMPARE(text()->cursorPosition(), 3);
        text()->setSelection(1, 0, 2);   // there is no second selection
        text()->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(3, 6));
        text()->removeSelection(0);
        QCOMPARE(text()->selectionCount(), 0);
        QCOMPARE(text()->cursorPosition(), 3);
        text()->setCursorPosition(7);
        QCOMPARE(view->position(), 8);
        QVERIFY(!view->hasSelection());
        text()->setCursorPosition(4);   // just after the break
        QCOMPARE(view->position(), 5);
        QCOMPARE(text()->cursorPosition(), 4);
    }

    // Edits are the user's own: they reach the document, the caret follows
    // them, the memo is modified and the control's undo takes them back;
    // offsets count a break as one, and a break that comes in (LF, CR or
    // CR LF) becomes CR LF.
    void edits()
    {
        setText(QStringLiteral("前\r\n後"));
        editable()->insertText(1, QStringLiteral("日本"));
        QCOMPARE(memoText(), QStringLiteral("前日本\r\n後"));
        QCOMPARE(view->position(), 3);
        QVERIFY(view->document().modified());
        view->undo();
        QCOMPARE(memoText(), QStringLiteral("前\r\n後"));

        editable()->deleteText(0, 2);   // the character and the break after it
        QCOMPARE(memoText(), QStringLiteral("後"));
        editable()->replaceText(0, 1, QStringLiteral("a\nb\rc"));
        QCOMPARE(memoText(), QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(text()->cursorPosition(), 5);
        QCOMPARE(view->position(), 7);
        editable()->insertText(1, QStringLiteral("x"));   // at a line break: before it
        QCOMPARE(memoText(), QStringLiteral("ax\r\nb\r\nc"));
        editable()->insertText(3, QStringLiteral("y\r\nz"));   // just after it
        QCOMPARE(memoText(), QStringLiteral("ax\r\ny\r\nzb\r\nc"));
        QCOMPARE(text()->cursorPosition(), 6);
        editable()->deleteText(2, 3);   // one break, whole
        QCOMPARE(memoText(), QStringLiteral("axy\r\nzb\r\nc"));
        editable()->replaceText(6, 2, QStringLiteral("😀\n"));   // "y\nzb", across a break, backwards
        QCOMPARE(memoText(), QStringLiteral("ax😀\r\n\r\nc"));
        QCOMPARE(text()->text(0, -1), QStringLiteral("ax😀\n\nc"));
        QCOMPARE(text()->cursorPosition(), 5);
        memo->setText(QAccessible::Value, QStringLiteral("全部"));
        QCOMPARE(memoText(), QStringLiteral("全部"));
    }

    // A read-only memo refuses every edit.
    void readOnlyRefusesEdits()
    {
        setText(QStringLiteral("読むだけ"));
        view->setReadOnly(true);
        editable()->insertText(0, QStringLiteral("x"));
        editable()->deleteText(0, 2);
        editable()->replaceText(0, 4, QStringLiteral("y"));
        memo->setText(QAccessible::Value, QStringLiteral("z"));
        QCOMPARE(memoText(), QStringLiteral("読むだけ"));
        QVERIFY(!view->document().modified());
        QCOMPARE(text()->text(0, 2), QStringLiteral("読む"));
    }

    // Where the characters are on the screen, and back.
    void geometry()
    {
        QString lines;
        for (int i = 0; i < 100; ++i)
            lines += QStringLiteral("行%1 line\r\n").arg(i);
        setText(lines);
        settle();
        const QRect second = text()->characterRect(1);
        QCOMPARE(second, QRect(view->viewport()->mapToGlobal(view->rectOf(1).topLeft()), view->rectOf(1).size()));
        QVERIFY(second.width() > 1);
        QCOMPARE(text()->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);
        QCOMPARE(text()->offsetAtPoint(QPoint(second.right() - 1, second.center().y())), 1);   // its right half
        QCOMPARE(text()->offsetAtPoint(view->viewport()->mapToGlobal(QPoint(-5, 5))), -1);

        // A flag is one character, on either half; past the end of a line
        // that folds lies that line's last character.
        setText(QStringLiteral("a\U0001F1EF\U0001F1F5b ") + QString(300, u'x'));
        settle();
        const QRect flag = text()->characterRect(1);
        QCOMPARE(text()->offsetAtPoint(QPoint(flag.left() + 1, flag.center().y())), 1);
        QCOMPARE(text()->offsetAtPoint(QPoint(flag.right() - 1, flag.center().y())), 1);
        QCOMPARE(text()->characterRect(2), flag);
        const QPoint beyondFirstLine = view->viewport()->mapToGlobal(QPoint(view->viewport()->width() - 2, 5));
        const int last = text()->offsetAtPoint(beyondFirstLine);
        QVERIFY(last > 5);
        QVERIFY(text()->characterRect(last).top() < text()->characterRect(last + 1).top());   // the next is below
        setText(lines);
        settle();

        // The first character of the second line: after one break.
        const int secondLine = int(lines.indexOf(u'\n'));
        const QRect secondLineRect = text()->characterRect(secondLine);
        QCOMPARE(secondLineRect, QRect(view->viewport()->mapToGlobal(view->rectOf(secondLine + 1).topLeft()),
                                       view->rectOf(secondLine + 1).size()));
        QCOMPARE(text()->offsetAtPoint(secondLineRect.center()), secondLine);

        const int far = int(textbreaks::toDesktop(lines).indexOf(QStringLiteral("行80 ")));
        QVERIFY(text()->characterRect(far).isEmpty());   // out of view
        text()->scrollToSubstring(far, far + 3);
        const QRect shown = text()->characterRect(far);
        QVERIFY(!shown.isEmpty());
        QVERIFY(view->viewport()->rect().contains(view->viewport()->mapFromGlobal(shown.center())));
        QCOMPARE(text()->cursorPosition(), 0);   // the caret stays

        int start = -1;
        int end = -1;
        const QString attributes = text()->attributes(5, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, text()->characterCount()));
        QVERIFY2(attributes.contains(QStringLiteral("font-family:\"DejaVu Sans\";")), qPrintable(attributes));
        QVERIFY2(attributes.contains(QStringLiteral("font-size:10pt;")), qPrintable(attributes));
    }

    // Typing, deleting and a program's change each tell what changed and
    // where the caret went; a selection is told of, and its end too.
    void eventsOfChanges()
    {
        commit({QStringLiteral("日"), QStringLiteral("本")});
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_Right);
        view->document().replace(0, 1, QStringLiteral("にほん"), MemoDocument::Origin::Program);

        const auto is = [](const Told &t, QAccessible::Event type, int position, const QString &removed,
                           const QString &inserted, int cursor) {
            return t.type == type && t.position == position && t.removed == removed && t.inserted == inserted
                   && t.cursor == cursor;
        };
        const QList<Told> events = told();
        QCOMPARE(events.size(), 12);
        QVERIFY(is(events[0], QAccessible::TextInserted, 0, {}, QStringLiteral("日"), 1));
        QVERIFY(is(events[1], QAccessible::TextCaretMoved, -1, {}, {}, 1));
        QVERIFY(is(events[2], QAccessible::TextInserted, 1, {}, QStringLiteral("本"), 2));
        QVERIFY(is(events[3], QAccessible::TextCaretMoved, -1, {}, {}, 2));
        QVERIFY(is(events[4], QAccessible::TextRemoved, 1, QStringLiteral("本"), {}, 1));
        QVERIFY(is(events[5], QAccessible::TextCaretMoved, -1, {}, {}, 1));
        QVERIFY(is(events[6], QAccessible::TextCaretMoved, -1, {}, {}, 0));   // Shift+Left
        QVERIFY(is(events[7], QAccessible::TextSelectionChanged, 0, {}, {}, 0));
        QCOMPARE(events[7].selectionEnd, 1);
        QVERIFY(is(events[8], QAccessible::TextCaretMoved, -1, {}, {}, 1));   // Right: the selection goes
        QVERIFY(is(events[9], QAccessible::TextSelectionChanged, 1, {}, {}, 1));
        QCOMPARE(events[9].selectionEnd, 1);
        QVERIFY(is(events[10], QAccessible::TextUpdated, 0, QStringLiteral("日"), QStringLiteral("にほん"), 3));
        QVERIFY(is(events[11], QAccessible::TextCaretMoved, -1, {}, {}, 3));   // moved with its text
    }

    // A break typed and one deleted are told as LF, at offsets that count a
    // break as one; the caret steps over a break as over one character.
    void eventsOfBreaks()
    {
        setText(QStringLiteral("ab\r\ncd"));
        view->setSelection(6, 6);
        told().clear();
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.get(), Qt::Key_Left);
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(view.get(), QStringLiteral("X"));   // over the selected break
        QCOMPARE(memoText(), QStringLiteral("abXcd"));

        QList<QString> events;
        for (const Told &t : std::as_const(told())) {
            events.append(QStringLiteral("%1 %2 '%3' '%4' %5 %6")
                              .arg(int(t.type))
                              .arg(t.position)
                              .arg(t.removed, t.inserted)
                              .arg(t.cursor)
                              .arg(t.selectionEnd));
        }
        const auto event = [](QAccessible::Event type, int position, const QString &removed, const QString &inserted,
                              int cursor, int selectionEnd = -1) {
            return QStringLiteral("%1 %2 '%3' '%4' %5 %6")
                .arg(int(type))
                .arg(position)
                .arg(removed, inserted)
                .arg(cursor)
                .arg(selectionEnd);
        };
        const QList<QString> want = {
            event(QAccessible::TextInserted, 5, {}, QStringLiteral("\n"), 6),
            event(QAccessible::TextCaretMoved, -1, {}, {}, 6),
            event(QAccessible::TextRemoved, 5, QStringLiteral("\n"), {}, 5),
            event(QAccessible::TextCaretMoved, -1, {}, {}, 5),
            event(QAccessible::TextCaretMoved, -1, {}, {}, 4),
            event(QAccessible::TextCaretMoved, -1, {}, {}, 3),   // just after the break
            event(QAccessible::TextCaretMoved, -1, {}, {}, 2),   // before it: one step
            event(QAccessible::TextCaretMoved, -1, {}, {}, 3),
            event(QAccessible::TextSelectionChanged, 2, {}, {}, 3, 3),
            event(QAccessible::TextUpdated, 2, QStringLiteral("\n"), QStringLiteral("X"), 3),
            event(QAccessible::TextSelectionChanged, 3, {}, {}, 3, 3),   // the selection went
        };
        QCOMPARE(events, want);
    }

    // Over a text of many lines, spread over many chunks of the memo's
    // store: every offset names the character the desktop's form of the
    // text has there, and the caret set at one is read back the same.
    void offsetsAcrossTheText()
    {
        QString lines;
        for (int i = 0; i < 3000; ++i) {
            // Lines of every length from 0 to 12, some with a pair at the end.
            lines += QString(i % 13, QChar(u'a' + i % 26)) + (i % 7 == 0 ? QStringLiteral("😀") : QString())
                     + QStringLiteral("\r\n");
        }
        setText(lines);
        const QString desktop = textbreaks::toDesktop(lines);
        QCOMPARE(text()->characterCount(), desktop.size());
        QCOMPARE(text()->text(0, -1), desktop);
        for (int offset = 0; offset < desktop.size(); ++offset) {
            if (text()->text(offset, offset + 1) != desktop.mid(offset, 1))
                QFAIL(qPrintable(QStringLiteral("offset %1").arg(offset)));
        }
        qsizetype position = 0;   // in the memo
        for (int offset = 0; offset <= desktop.size(); ++offset) {
            const bool inPair = offset > 0 && desktop[offset - 1].isHighSurrogate();
            if (!inPair && offset % 5 == 0) {
                text()->setCursorPosition(offset);
                if (view->position() != position || text()->cursorPosition() != offset)
                    QFAIL(qPrintable(QStringLiteral("caret at offset %1").arg(offset)));
            }
            position += offset < desktop.size() && desktop[offset] == u'\n' ? 2 : 1;
        }
    }

    // A huge change tells only the start of what it put in and took out.
    void eventsOfHugeChanges()
    {
        constexpr int longest = 65536;
        const auto firstChange = [] {
            for (const Told &t : told()) {
                if (t.type == QAccessible::TextInserted || t.type == QAccessible::TextUpdated)
                    return t;
            }
            return Told();
        };
        view->document().setText(TextStore(QString(3 * longest, u'a')));
        QCOMPARE(firstChange().type, QAccessible::TextInserted);
        QCOMPARE(firstChange().inserted, QString(longest, u'a'));
        told().clear();
        view->document().setText(TextStore(QStringLiteral("b")));
        QCOMPARE(firstChange().type, QAccessible::TextUpdated);
        QCOMPARE(firstChange().removed, QString(longest, u'a'));
        QCOMPARE(firstChange().inserted, QStringLiteral("b"));
    }

    // Accessibility switched off and on again: nothing is told meanwhile,
    // and what a change removes is known again at once.
    void offAndOnAgain()
    {
        setAccessibilityActive(false);
        QTest::keyClicks(view.get(), QStringLiteral("ab"));
        view->selectAll();
        QVERIFY(told().isEmpty());
        setAccessibilityActive(true);
        QTest::keyClicks(view.get(), QStringLiteral("c"));   // over the selection
        QCOMPARE(told().size(), 3);
        QCOMPARE(told()[0].type, QAccessible::TextUpdated);
        QCOMPARE(told()[0].removed, QStringLiteral("ab"));
        QCOMPARE(told()[1].type, QAccessible::TextCaretMoved);
        QCOMPARE(told()[1].cursor, 1);
        QCOMPARE(told()[2].type, QAccessible::TextSelectionChanged);
        QCOMPARE(told()[2].selectionEnd, 1);
    }
};

QTEST_MAIN(TestMemoAccessible)
#include "tst_memoaccessible.moc"

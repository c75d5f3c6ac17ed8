#include "editor/EditSurface.h"

#include "editor/MemoEdit.h"
#include "editor/TextBreaks.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace {

// Idle layout works in slices this long, so typing and painting stay fluid.
constexpr qint64 kSettleSliceNs = 5'000'000;
// A text put in a slice at a time: slices of about this long, made of
// pieces of at most this many units.
constexpr qint64 kFillSliceNs = 12'000'000;
constexpr qsizetype kFillChunk = 64 * 1024;

// Hands each paragraph of a memo text to `take`, in order, while it returns
// true. Paragraphs end where the memo breaks lines: CR LF, CR or LF.
template <typename Take>
void forEachParagraph(QStringView text, Take &&take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (!take(text.sliced(start, i - start)))
            return;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    take(text.sliced(start));
}

int lineInBlock(const QTextBlock &block, int docPos)
{
    const QTextLine line = block.layout()->lineForTextPosition(docPos - block.position());
    return line.isValid() ? line.lineNumber() : std::max(0, block.layout()->lineCount() - 1);
}

} // namespace

EditSurface::EditSurface(MemoEdit *memo, QObject *parent) : QObject(parent), m_memo(memo)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_programEdits == 0)
            emit changed();
    });
    connect(memo->memoLayout(), &MemoLayout::blocksInvalidated, this, [this](int from) {
        const QTextBlock block = doc()->findBlock(from);
        invalidateLines(block.isValid() ? block.blockNumber() : doc()->blockCount() - 1);
    });
    connect(memo, &MemoEdit::wrapWidthChanged, this, &EditSurface::forgetLineCounts);
    connect(doc(), &QTextDocument::contentsChange, this, &EditSurface::reportEdit);
    // A text being put in is no change of the user's.
    connect(doc(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!m_fill)
            emit modifiedChanged(modified);
    });
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(0);
    connect(&m_settleTimer, &QTimer::timeout, this, &EditSurface::settleStep);
    m_fillTimer.setSingleShot(true);
    m_fillTimer.setInterval(0);
    connect(&m_fillTimer, &QTimer::timeout, this, &EditSurface::fillStep);
}

QTextDocument *EditSurface::doc() const
{
    return m_memo->document();
}

// --- positions -------------------------------------------------------------

int EditSurface::toMemoPosition(int docPos) const
{
    return docPos + doc()->findBlock(docPos).blockNumber();
}

int EditSurface::toDocumentPosition(int memoPos) const
{
    QTextDocument *d = doc();
    const int docLength = d->characterCount() - 1;
    memoPos = std::clamp(memoPos, 0, textLength());
    // Block n starts at position() + n in memo units; find the last block
    // starting at or before memoPos. Its number is at most that of the block
    // holding document position memoPos.
    int lo = 0;
    int hi = d->findBlock(std::min(memoPos, docLength)).blockNumber();
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (d->findBlockByNumber(mid).position() + mid <= memoPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = d->findBlockByNumber(lo);
    // A position between CR and LF falls back to the end of the line.
    const int offset = std::min(memoPos - (block.position() + lo), block.length() - 1);
    return block.position() + offset;
}

// --- the whole text --------------------------------------------------------

QString EditSurface::text() const
{
    return m_text.toString();
}

QString EditSurface::textFromDocument() const
{
    QString out;
    out.reserve(textLength());
    bool first = true;
    for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next()) {
        if (!first)
            out.append(textbreaks::kCrLf);
        first = false;
        out.append(memotext::blockText(b));
    }
    return out;
}

bool EditSurface::textEquals(QStringView other) const
{
    return other.size() == textLength() && QStringView(text()) == other;
}

void EditSurface::setText(const QString &text)
{
    if (isReadOnly())
        return;
    cancelFill();
    if (textEquals(text))
        return;
    const int removed = doc()->characterCount() - 1;
    beginWholeText();
    QTextCursor cursor(doc());
    memotext::insert(cursor, text);
    endWholeText(text, removed);
}

void EditSurface::beginWholeText()
{
    // The change is told at the end, with the text given, which the memo
    // then holds: nothing is read back.
    ++m_programEdits;
    m_replacingWholeText = true;
    QTextDocument *d = doc();
    d->setUndoRedoEnabled(false);
    QTextCursor cursor(d);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_text = {};
}

void EditSurface::endWholeText(const QString &text, int removed)
{
    QTextDocument *d = doc();
    m_replacingWholeText = false;
    // The memo holds what it was given, unless a lone CR or LF in it became
    // a line break of its own.
    m_text = text.size() == textLength() ? SharedText(text) : SharedText(textFromDocument());
    emit edited(0, removed, text);
    d->setUndoRedoEnabled(true);
    m_memo->setTextCursor(QTextCursor(d));
    m_memo->verticalScrollBar()->setValue(0);
    m_memo->horizontalScrollBar()->setValue(0);
    // The display lines are counted when something asks for them (the
    // status line for the caret's, a command for its lines), not before:
    // a big text costs no idle work that nobody needs.
    m_settleTimer.stop();
    m_settleTarget = -1;
    m_statusWaits = false;
    --m_programEdits;
    finishProgramEdit(true);
    setModified(false);
}

void EditSurface::startFill(const QString &text)
{
    cancelFill();
    m_fill = Fill{text, 0, doc()->characterCount() - 1};
    beginWholeText();
    m_memo->verticalScrollBar()->setValue(0);
    m_memo->horizontalScrollBar()->setValue(0);
    m_fillTimer.start();
}

void EditSurface::fillStep()
{
    if (!m_fill)
        return;
    Fill &fill = *m_fill;
    const qsizetype size = fill.text.size();
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(doc());
    cursor.movePosition(QTextCursor::End);
    while (fill.done < size && clock.nsecsElapsed() < kFillSliceNs) {
        // A piece ends after a line break: a line put in in parts would be
        // laid out anew for each part.
        qsizetype end = std::min(size, fill.done + kFillChunk);
        if (end < size) {
            const qsizetype before = fill.text.lastIndexOf(u'\n', end - 1);
            const qsizetype after = fill.text.indexOf(u'\n', end);
            end = before >= fill.done ? before + 1 : after >= 0 ? after + 1 : size;
        }
        memotext::insert(cursor, QStringView(fill.text).sliced(fill.done, end - fill.done));
        fill.done = end;
    }
    m_text = SharedText(fill.text, fill.done);
    emit fillProgress(fill.done, size);
    if (fill.done < size) {
        m_fillTimer.start();
        return;
    }
    const Fill done = std::move(*m_fill);
    m_fill.reset();
    endWholeText(done.text, done.removed);
    emit fillFinished();
}

void EditSurface::cancelFill()
{
    if (!m_fill)
        return;
    m_fillTimer.stop();
    const int removed = m_fill->removed;
    m_fill.reset();
    // What was put in so far goes; the memo is left empty and unchanged.
    QTextCursor cursor(doc());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    endWholeText(QString(), removed);
}

void EditSurface::setReadOnly(bool readOnly)
{
    m_memo->setReadOnly(readOnly);
}

bool EditSurface::isReadOnly() const
{
    return m_memo->isReadOnly();
}

int EditSurface::textLength() const
{
    const QTextDocument *d = doc();
    return (d->characterCount() - 1) + (d->blockCount() - 1);
}

int EditSurface::characterCountWithoutBreaks() const
{
    const QTextDocument *d = doc();
    return (d->characterCount() - 1) - (d->blockCount() - 1);
}

void EditSurface::clear()
{
    cancelFill();
    ++m_programEdits;
    QTextDocument *d = doc();
    d->setUndoRedoEnabled(false);
    QTextCursor cursor(d);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    d->setUndoRedoEnabled(true);
    --m_programEdits;
    setModified(false);
}

// --- the selection ---------------------------------------------------------

int EditSurface::selectionStart() const
{
    return toMemoPosition(m_memo->textCursor().selectionStart());
}

int EditSurface::selectionLength() const
{
    const QTextCursor c = m_memo->textCursor();
    return toMemoPosition(c.selectionEnd()) - toMemoPosition(c.selectionStart());
}

QString EditSurface::selectedText() const
{
    return memotext::selectedText(m_memo->textCursor());
}

void EditSurface::setSelectionStart(int position)
{
    // The caret moves; the view stays where it is: on the same line of the
    // same paragraph at the top, whatever counts of lines above it change
    // meanwhile.
    QScrollBar *h = m_memo->horizontalScrollBar();
    QScrollBar *v = m_memo->verticalScrollBar();
    const int hValue = h->value();
    const QTextBlock top = m_memo->topBlock();
    const int topLine = v->value() - top.firstLineNumber();
    QTextCursor c(doc());
    c.setPosition(toDocumentPosition(position));
    m_memo->setTextCursor(c);
    h->setValue(hValue);
    v->setValue(top.firstLineNumber() + topLine);
}

void EditSurface::setSelectionLength(int length)
{
    const int start = selectionStart();
    QTextCursor c(doc());
    c.setPosition(toDocumentPosition(start));
    c.setPosition(toDocumentPosition(start + std::max(0, length)), QTextCursor::KeepAnchor);
    m_memo->setTextCursor(c);
}

void EditSurface::replaceSelection(const QString &text)
{
    const QTextCursor c = m_memo->textCursor();
    replaceRange(c.selectionStart(), c.selectionEnd(), text);
}

void EditSurface::selectAll()
{
    m_memo->selectAll();
}

void EditSurface::replaceRange(int from, int to, QStringView text)
{
    if ((from == to && text.isEmpty()) || isReadOnly())
        return;
    ++m_programEdits;
    QTextDocument *d = doc();
    d->setUndoRedoEnabled(false);
    QTextCursor cursor(d);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    memotext::insert(cursor, text);
    cursor.endEditBlock();
    d->setUndoRedoEnabled(true);
    m_memo->setTextCursor(cursor);
    --m_programEdits;
    setModified(true);
    finishProgramEdit(true);
}

void EditSurface::reportEdit(int from, int removed, int added)
{
    if (m_replacingWholeText)
        return;
    // The document may count its final paragraph end, which the memo's text
    // does not hold, in `removed` and `added`; reading stops before it.
    QTextDocument *d = doc();
    const int to = std::min(from + added, d->characterCount() - 1);
    const int position = toMemoPosition(from);
    const QString inserted = from < to ? memotext::rangeText(d, from, to) : QString();
    // The document counts a line break as one character, the copy holds CR LF.
    if (position <= m_text.size())
        m_text.replace(position, m_text.unitsOfCharacters(position, removed), inserted);
    if (position > m_text.size() || m_text.size() != textLength()) {
        qWarning("The memo's copy of its text fell out of step; it is read anew.");
        m_text = SharedText(textFromDocument());
    }
    emit edited(position, removed, inserted);
}

void EditSurface::finishProgramEdit(bool textChanged)
{
    if (textChanged && m_programEdits == 0)
        emit changed();
}

// --- control lines ---------------------------------------------------------

bool EditSurface::wordWrap() const
{
    return m_memo->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void EditSurface::setWordWrap(bool on)
{
    m_memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    doc()->clearUndoRedoStacks();
    forgetLineCounts();
    m_memo->ensureCursorVisible();
}

void EditSurface::invalidateLines(int fromBlock)
{
    m_exactBlocks = std::min(m_exactBlocks, std::max(0, fromBlock));
}

void EditSurface::forgetLineCounts()
{
    m_memo->memoLayout()->forgetCounts();
    invalidateLines(0);
    // A count under way starts again; none is begun that nobody asked for.
    if (m_settleTarget >= 0)
        settleInIdleTime(m_settleTarget);
}

void EditSurface::settleInIdleTime(int throughBlock)
{
    if (!wordWrap())
        return;
    m_settleTarget = std::max(m_settleTarget, throughBlock);
    m_settleTimer.start();
}

bool EditSurface::linesExactThrough(int blockNumber) const
{
    return !wordWrap() || blockNumber < m_exactBlocks;
}

void EditSurface::layOutThrough(int blockNumber, qint64 budgetNs)
{
    if (!wordWrap() || blockNumber < m_exactBlocks)
        return;
    QElapsedTimer clock;
    clock.start();
    MemoLayout *layout = m_memo->memoLayout();
    bool laidOut = false;
    // One size notification for the whole batch instead of one per block.
    const bool wasBlocked = layout->blockSignals(true);
    int sinceClockRead = 0;
    for (QTextBlock b = doc()->findBlockByNumber(m_exactBlocks); b.isValid() && m_exactBlocks <= blockNumber;
         b = b.next()) {
        if (!layout->isCounted(b)) {
            laidOut = layout->count(b) || laidOut;
            sinceClockRead += 16;
        }
        ++m_exactBlocks;
        if (budgetNs >= 0 && ++sinceClockRead >= 256) {
            sinceClockRead = 0;
            if (clock.nsecsElapsed() > budgetNs)
                break;
        }
    }
    layout->blockSignals(wasBlocked);
    if (laidOut)
        emit layout->documentSizeChanged(layout->documentSize());
}

void EditSurface::settleStep()
{
    m_settleTarget = std::min(m_settleTarget, doc()->blockCount() - 1);
    if (m_settleTarget < 0)
        return;
    layOutThrough(m_settleTarget, kSettleSliceNs);
    if (linesExactThrough(m_settleTarget)) {
        m_settleTarget = -1;
        if (std::exchange(m_statusWaits, false))
            emit settled();
    } else {
        m_settleTimer.start();
    }
}

EditSurface::LineSpan EditSurface::lineSpan(int index, bool withLength)
{
    LineSpan span;
    if (index < 0)
        return span;
    QTextDocument *d = doc();
    if (!wordWrap()) {
        span.block = d->findBlockByNumber(index);
        if (span.block.isValid()) {
            span.start = span.block.position();
            span.length = span.block.length() - 1;
        }
        return span;
    }
    for (;;) {
        const QTextBlock b = d->findBlockByLineNumber(index);
        if (!b.isValid() || !linesExactThrough(b.blockNumber())) {
            if (m_exactBlocks >= d->blockCount())
                return span;   // every count is exact and the line is past the end
            layOutThrough(b.isValid() ? b.blockNumber() : d->blockCount() - 1, -1);
            continue;
        }
        span.block = b;
        if (index == b.firstLineNumber() && (b.lineCount() == 1 || !withLength)) {
            // A paragraph's first line starts with it; on one display line
            // it is the whole paragraph. Neither needs a layout.
            span.start = b.position();
            span.length = b.lineCount() == 1 ? b.length() - 1 : -1;
            return span;
        }
        m_memo->memoLayout()->ensureBlockLayout(b);
        const QTextLine line = b.layout()->lineAt(index - b.firstLineNumber());
        if (!line.isValid())
            return {};
        span.start = b.position() + line.textStart();
        span.length = line.textLength();
        // A wrapped line ends where the next begins; the last one stops at the break.
        span.length = std::min(span.length, b.length() - 1 - line.textStart());
        return span;
    }
}

int EditSurface::lineOfDocPos(int docPos)
{
    const QTextBlock b = doc()->findBlock(docPos);
    if (!wordWrap())
        return b.blockNumber();
    layOutThrough(b.blockNumber(), -1);
    m_memo->memoLayout()->ensureBlockLayout(b);
    return b.firstLineNumber() + lineInBlock(b, docPos);
}

std::function<int()> EditSurface::lineCountLater()
{
    if (linesExactThrough(doc()->blockCount() - 1)) {
        const int count = lineCount();
        return [count] { return count; };
    }
    return [text = m_text, look = m_memo->memoLayout()->look()] {
        const QString whole = text.toString();
        QTextLayout scratch;
        int lines = 0;
        bool lastEmpty = false;
        forEachParagraph(whole, [&](QStringView paragraph) {
            lines += MemoLayout::countLines(paragraph.toString(), look, scratch);
            lastEmpty = paragraph.isEmpty();
            return true;
        });
        // As lineCount(): an empty last line is not counted.
        return lastEmpty ? lines - 1 : lines;
    };
}

std::function<int()> EditSurface::lineOfPositionLater(int position)
{
    const int docPos = toDocumentPosition(position);
    const QTextBlock block = doc()->findBlock(docPos);
    if (linesExactThrough(block.blockNumber() - 1)) {
        const int line = lineOfDocPos(docPos);
        return [line] { return line; };
    }
    return [text = m_text, look = m_memo->memoLayout()->look(), paragraphs = block.blockNumber(),
            offset = docPos - block.position()] {
        const QString whole = text.toString();
        QTextLayout scratch;
        int lines = 0;
        int seen = 0;
        forEachParagraph(whole, [&](QStringView paragraph) {
            if (seen++ < paragraphs) {
                lines += MemoLayout::countLines(paragraph.toString(), look, scratch);
                return true;
            }
            lines += MemoLayout::lineOfOffset(paragraph.toString(), offset, look, scratch);
            return false;
        });
        return lines;
    };
}

int EditSurface::lineCount()
{
    const int count = controlLineCount();
    return doc()->lastBlock().length() == 1 ? count - 1 : count;
}

QString EditSurface::line(int index)
{
    const LineSpan span = lineSpan(index);
    if (!span.valid())
        return {};
    const int offset = span.start - span.block.position();
    return memotext::blockText(span.block).mid(offset, span.length);
}

void EditSurface::setLine(int index, const QString &text)
{
    const LineSpan span = lineSpan(index);
    if (span.valid())
        replaceRange(span.start, span.start + span.length, text);
}

qint64 EditSurface::prefixLines(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs)
{
    first = std::max<qint64>(first, 0);
    if (first > last || prefix.isEmpty() || isReadOnly())
        return last + 1;
    QElapsedTimer clock;
    clock.start();
    QTextDocument *d = doc();
    MemoLayout *layout = m_memo->memoLayout();
    const bool wrapped = wordWrap();
    ++m_programEdits;
    d->setUndoRedoEnabled(false);
    // The batch is one edit: the view and the layout hear of it once, at its
    // end. With wrapping, each paragraph written is laid out anew right away
    // (its display-line count may change), so that the next line number
    // refers to the re-wrapped text; size notices wait for the end.
    QTextCursor cursor(d);
    cursor.beginEditBlock();
    const bool wasBlocked = layout->blockSignals(true);
    bool written = false;
    int caret = -1;   // -1 while the end of the line written last is not known
    int firstBlock = -1;
    int lastBlock = -1;
    qint64 next = first;
    while (next <= last) {
        // The caret ends behind the last line written, so that line's length
        // is needed; of the others only the start.
        const bool lastOfBatch = next == last || clock.nsecsElapsed() >= budgetNs;
        const LineSpan span = lineSpan(int(next), lastOfBatch);
        ++next;
        if (span.valid()) {
            cursor.setPosition(span.start);
            memotext::insert(cursor, prefix);
            written = true;
            caret = span.length >= 0 ? span.start + int(prefix.size()) + span.length : -1;
            QTextBlock block = span.block;
            lastBlock = block.blockNumber();
            if (firstBlock < 0)
                firstBlock = lastBlock;
            if (wrapped) {
                block.clearLayout();
                layout->ensureBlockLayout(block);
                layout->markCounted(block);
            }
        } else if (written && caret < 0) {
            // Past the end: the line written before was the memo's last, so
            // its text ran to the end.
            caret = d->characterCount() - 1;
        }
        if (lastOfBatch)
            break;
    }
    layout->blockSignals(wasBlocked);
    const int exactBefore = m_exactBlocks;
    cursor.endEditBlock();
    d->setUndoRedoEnabled(true);
    if (wrapped && firstBlock >= 0) {
        // The edit's end took the counts of the paragraphs it touched for
        // guesses; every one of them was counted for the current width.
        for (QTextBlock b = d->findBlockByNumber(firstBlock); b.isValid() && b.blockNumber() < exactBefore; b = b.next()) {
            if (b.blockNumber() > lastBlock && layout->isCounted(b))
                break;
            layout->markCounted(b);
        }
        m_exactBlocks = std::max(m_exactBlocks, exactBefore);
        emit layout->documentSizeChanged(layout->documentSize());
    }
    --m_programEdits;
    if (written) {
        Q_ASSERT(caret >= 0);
        QTextCursor c(d);
        c.setPosition(caret);
        m_memo->setTextCursor(c);
        setModified(true);
        finishProgramEdit(true);
    }
    return next;
}

int EditSurface::lineOfPosition(int position)
{
    const int docPos = position < 0 ? m_memo->textCursor().selectionStart() : toDocumentPosition(position);
    return lineOfDocPos(docPos);
}

int EditSurface::lineStart(int index)
{
    const LineSpan span = lineSpan(index);
    return span.valid() ? toMemoPosition(span.start) : -1;
}

int EditSurface::controlLineCount()
{
    QTextDocument *d = doc();
    if (!wordWrap())
        return d->blockCount();
    layOutThrough(d->blockCount() - 1, -1);
    return std::max(1, d->lineCount());
}

void EditSurface::scrollLines(int lines)
{
    QScrollBar *v = m_memo->verticalScrollBar();
    if (!wordWrap() || lines == 0) {
        v->setValue(v->value() + lines);
        return;
    }
    // Counted from the view's top line, paragraph by paragraph: lines above
    // it that are not counted yet must not move where the scroll ends.
    MemoLayout *layout = m_memo->memoLayout();
    QTextBlock block = m_memo->topBlock();
    int line = v->value() - block.firstLineNumber();   // within the block
    bool recounted = false;
    const auto linesOf = [&](QTextBlock b) {
        if (!layout->isCounted(b))
            recounted = layout->count(b) || recounted;
        return b.lineCount();
    };
    int remaining = std::abs(lines);
    bool pastAnEnd = false;
    while (remaining > 0 && !pastAnEnd) {
        if (lines > 0) {
            const int below = linesOf(block) - 1 - line;   // lines of the block under this one
            if (remaining <= below) {
                line += remaining;
                break;
            }
            remaining -= below + 1;
            block = block.next();
            line = 0;
            pastAnEnd = !block.isValid();
        } else {
            if (remaining <= line) {
                line -= remaining;
                break;
            }
            remaining -= line + 1;
            block = block.previous();
            pastAnEnd = !block.isValid();
            line = pastAnEnd ? 0 : linesOf(block) - 1;
        }
    }
    if (recounted)
        emit layout->documentSizeChanged(layout->documentSize());
    if (pastAnEnd)
        lines > 0 ? showLastPage() : v->setValue(0);
    else
        v->setValue(block.firstLineNumber() + line);
}

void EditSurface::showLastPage()
{
    // The scroll range is made anew first: its end is found from the last
    // paragraphs laid out, however many lines above are still guessed.
    MemoLayout *layout = m_memo->memoLayout();
    emit layout->documentSizeChanged(layout->documentSize());
    QScrollBar *v = m_memo->verticalScrollBar();
    v->setValue(v->maximum());
}

// How many display lines the line holding docPos lies below the view's top
// line: 0 on it, less above it, more than atMost when it is further below
// than that (only the paragraphs between are laid out).
int EditSurface::linesBelowTop(int docPos, int atMost)
{
    const QScrollBar *v = m_memo->verticalScrollBar();
    MemoLayout *layout = m_memo->memoLayout();
    const QTextBlock top = m_memo->topBlock();
    const QTextBlock target = doc()->findBlock(docPos);
    if (!top.isValid() || !target.isValid())
        return 0;
    const int topLine = v->value() - top.firstLineNumber();   // the top line within its paragraph
    layout->ensureBlockLayout(target);
    const int targetLine = lineInBlock(target, docPos);
    if (target.blockNumber() <= top.blockNumber())
        return target == top ? targetLine - topLine : -1;
    int lines = -topLine;
    for (QTextBlock b = top; b.isValid() && b != target && lines <= atMost; b = b.next()) {
        layout->ensureBlockLayout(b);
        lines += b.layout()->lineCount();
    }
    return lines + targetLine;
}

void EditSurface::scrollUpByLineOf(int position)
{
    // From the top line or below it the scroll reaches the first line.
    if (wordWrap() && linesBelowTop(toDocumentPosition(position), 0) >= 0)
        m_memo->verticalScrollBar()->setValue(0);
    else
        scrollLines(-lineOfPosition(position));
}

void EditSurface::scrollDownByLinesAfter(int position)
{
    // From above the view, or from no further below its top line than the
    // last page is high, the scroll reaches the last page.
    const int page = m_memo->verticalScrollBar()->pageStep();
    if (wordWrap() && linesBelowTop(toDocumentPosition(position), page) <= page)
        showLastPage();
    else
        scrollLines(controlLineCount() - lineOfPosition(position));
}

int EditSurface::lastLineStart()
{
    if (!wordWrap())
        return lineStart(doc()->blockCount() - 1);
    const QTextBlock last = doc()->lastBlock();
    m_memo->memoLayout()->ensureBlockLayout(last);
    const QTextLine line = last.layout()->lineAt(last.layout()->lineCount() - 1);
    return toMemoPosition(last.position() + (line.isValid() ? line.textStart() : 0));
}

EditSurface::CaretLine EditSurface::caretLineForStatus()
{
    const int docPos = m_memo->textCursor().selectionStart();
    const QTextBlock b = doc()->findBlock(docPos);
    if (!wordWrap())
        return {b.blockNumber(), true};
    // The caret's own block is laid out now; the blocks above it may wait.
    m_memo->memoLayout()->ensureBlockLayout(b);
    const int line = b.firstLineNumber() + lineInBlock(b, docPos);
    if (linesExactThrough(b.blockNumber() - 1))
        return {line, true};
    m_statusWaits = true;
    settleInIdleTime(b.blockNumber() - 1);
    return {line, false};
}

// --- flag, undo, clipboard, focus ------------------------------------------

bool EditSurface::modified() const
{
    return doc()->isModified() && !m_fill;
}

void EditSurface::setModified(bool modified)
{
    doc()->setModified(modified);
}

void EditSurface::controlUndo()
{
    QTextDocument *d = doc();
    const bool revertUndo = d->isRedoAvailable();
    if ((!revertUndo && !d->isUndoAvailable()) || isReadOnly())
        return;
    int from = -1;
    int to = -1;
    const auto watch = connect(d, &QTextDocument::contentsChange, this, [&](int pos, int, int added) {
        from = from < 0 ? pos : std::min(from, pos);
        to = std::max(to, pos + added);
    });
    ++m_programEdits;
    if (revertUndo)
        m_memo->redo();
    else
        m_memo->undo();
    --m_programEdits;
    disconnect(watch);
    if (from < 0)
        return;
    // The restored text comes back selected.
    QTextCursor c(d);
    c.setPosition(std::min(to, d->characterCount() - 1));
    c.setPosition(from, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(c);
    setModified(true);
    finishProgramEdit(true);
}

void EditSurface::copyToClipboard()
{
    if (!m_memo->textCursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setText(textbreaks::toDesktop(selectedText()));
}

void EditSurface::cutToClipboard()
{
    if (!m_memo->textCursor().hasSelection())
        return;
    if (isReadOnly()) {
        copyToClipboard();
        return;
    }
    copyToClipboard();
    QTextCursor c = m_memo->textCursor();
    c.removeSelectedText();
    m_memo->setTextCursor(c);
    setModified(true);
}

void EditSurface::pasteFromClipboard()
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty() || isReadOnly())
        return;
    QTextCursor c = m_memo->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    memotext::insert(c, textbreaks::fromDesktop(clip));
    c.endEditBlock();
    m_memo->setTextCursor(c);
    setModified(true);
}

void EditSurface::setFocus()
{
    m_memo->setFocus();
}

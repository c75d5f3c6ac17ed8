#include "editor/EditSurface.h"

#include "editor/MemoView.h"
#include "editor/TextBreaks.h"

#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>

namespace {

// How much of a paragraph is read at first to fold its next line while
// prefixes go in (twice as much when that is not enough), and how far a
// fold must lie from the end of what was read to be sure.
constexpr qsizetype kFoldWindow = 256;
constexpr qsizetype kFoldMargin = 16;
// A paragraph up to this long is read whole; a longer one a window at a time.
constexpr qsizetype kWholeParagraph = 64 * 1024;

// The memo holds no break but CR LF.
QString withMemoBreaks(const QString &text)
{
    return textbreaks::hasLoneBreak(text) ? textbreaks::normalize(text) : text;
}

}   // namespace

EditSurface::EditSurface(MemoDocument &document, MemoView *view, QObject *parent)
    : QObject(parent), m_document(document), m_view(view)
{
    Q_ASSERT(&view->document() == &document);
    MemoDocument &doc = document;
    connect(&doc, &MemoDocument::contentsChanged, this, [this] {
        if (m_programEdits == 0)
            emit changed();
    });
    connect(&doc, &MemoDocument::edited, this, &EditSurface::edited);
    connect(&doc, &MemoDocument::modifiedChanged, this, &EditSurface::modifiedChanged);
    connect(&view->layout(), &WrapIndex::countsChanged, this, &EditSurface::noteCountsChanged);
    m_fillTimer.setSingleShot(true);
    m_fillTimer.setInterval(0);
    connect(&m_fillTimer, &QTimer::timeout, this, [this] {
        m_fillPending = false;
        emit fillProgress(textLength(), textLength());
        emit fillFinished();
    });
}

MemoDocument &EditSurface::document() const
{
    return m_document;
}

// Display lines are those of the view's layout: the width the memo shows.
WrapIndex &EditSurface::index() const
{
    return m_view->layout();
}

// --- the whole text ---------------------------------------------------------------

QString EditSurface::text() const
{
    return document().text().toString();
}

const TextStore &EditSurface::sharedText() const
{
    return document().text();
}

bool EditSurface::textEquals(QStringView other) const
{
    const TextStore &text = document().text();
    if (other.size() != text.size())
        return false;
    qsizetype at = 0;
    return text.forEachChunk(0, text.size(), [&](QStringView chunk) {
        const bool same = other.sliced(at, chunk.size()) == chunk;
        at += chunk.size();
        return same;
    });
}

void EditSurface::setText(const QString &text)
{
    if (isReadOnly())
        return;
    cancelFill();
    const QString memoText = withMemoBreaks(text);
    if (textEquals(memoText))
        return;
    replaceWholeText(TextStore(memoText));
}

void EditSurface::setText(const TextStore &text)
{
    if (isReadOnly())
        return;
    cancelFill();
    if (text.size() == textLength() && textEquals(text.toString()))
        return;
    replaceWholeText(text);
}

void EditSurface::replaceWholeText(const TextStore &text)
{
    ++m_programEdits;
    document().setText(text);
    m_view->setSelection(0, 0, MemoView::Scroll::Keep);
    m_view->scrollToPositionAtTop(0);
    m_view->horizontalScrollBar()->setValue(0);
    m_statusWaits = false;
    --m_programEdits;
    finishProgramEdit();
    setModified(false);
}

int EditSurface::textLength() const
{
    return int(document().size());
}

void EditSurface::startFill(const QString &text)
{
    cancelFill();
    // The text goes in at once: the store takes it whole and the lines are
    // counted behind the window. The memo stays read-only meanwhile.
    const bool readOnly = isReadOnly();
    document().setReadOnly(false);
    replaceWholeText(TextStore(withMemoBreaks(text)));
    document().setReadOnly(readOnly);
    m_fillPending = true;
    m_fillTimer.start();
}

void EditSurface::cancelFill()
{
    if (!m_fillPending)
        return;
    m_fillTimer.stop();
    m_fillPending = false;
    // What was put in goes; the memo is left empty and unchanged.
    const bool readOnly = isReadOnly();
    document().setReadOnly(false);
    replaceWholeText(TextStore());
    document().setReadOnly(readOnly);
}

void EditSurface::setReadOnly(bool readOnly)
{
    m_view->setReadOnly(readOnly);
}

bool EditSurface::isReadOnly() const
{
    return m_view->isReadOnly();
}

int EditSurface::characterCountWithoutBreaks() const
{
    return int(document().text().sizeWithoutBreaks());
}

void EditSurface::clear()
{
    cancelFill();
    if (isReadOnly())
        return;
    // Emptied without a change notification.
    ++m_programEdits;
    document().setText(TextStore());
    m_view->setSelection(0, 0, MemoView::Scroll::Keep);
    m_view->scrollToPositionAtTop(0);
    --m_programEdits;
    setModified(false);
}

// --- the selection ------------------------------------------------------------------

int EditSurface::selectionStart() const
{
    return int(m_view->selectionStart());
}

int EditSurface::selectionLength() const
{
    return int(m_view->selectionEnd() - m_view->selectionStart());
}

QString EditSurface::selectedText() const
{
    return m_view->selectedText();
}

void EditSurface::setSelectionStart(int position)
{
    // The caret moves; the view stays where it is.
    m_view->setSelection(position, position, MemoView::Scroll::Keep);
}

void EditSurface::setSelectionLength(int length)
{
    const qsizetype start = m_view->selectionStart();
    m_view->setSelection(start, start + std::max(0, length));
}

void EditSurface::replaceSelection(const QString &text)
{
    replaceRange(m_view->selectionStart(), m_view->selectionEnd(), text);
}

void EditSurface::selectAll()
{
    m_view->selectAll();
}

void EditSurface::replaceRange(qsizetype from, qsizetype to, const QString &text)
{
    const QString memoText = withMemoBreaks(text);
    ++m_programEdits;
    const bool changedText = document().replace(from, to - from, memoText, MemoDocument::Origin::Program);
    --m_programEdits;
    if (!changedText)
        return;
    m_view->setSelection(from + memoText.size(), from + memoText.size());
    setModified(true);
    finishProgramEdit();
}

void EditSurface::finishProgramEdit()
{
    if (m_programEdits == 0)
        emit changed();
}

// --- control lines --------------------------------------------------------------------

bool EditSurface::wordWrap() const
{
    return m_view->wordWrap();
}

void EditSurface::setWordWrap(bool on)
{
    // The control is made anew: its own undo is lost.
    document().forgetUndo();
    m_view->setWordWrap(on);
}

EditSurface::Span EditSurface::lineSpan(qint64 index)
{
    if (index < 0)
        return {};
    const TextStore &text = document().text();
    if (!wordWrap()) {
        if (index >= text.paragraphCount())
            return {};
        return {text.paragraphStart(index), text.paragraphLength(index)};
    }
    const std::optional<WrapIndex::Line> line = this->index().line(index);
    if (!line)
        return {};
    return {line->start, line->length};
}

int EditSurface::controlLineCount()
{
    if (!wordWrap())
        return int(document().text().paragraphCount());
    return int(std::max<qint64>(1, index().lineCount()));
}

int EditSurface::lineCount()
{
    // An empty last line is not counted.
    const TextStore &text = document().text();
    const bool lastEmpty = text.paragraphLength(text.paragraphCount() - 1) == 0;
    return controlLineCount() - (lastEmpty ? 1 : 0);
}

std::function<int()> EditSurface::lineCountLater()
{
    const TextStore &text = document().text();
    const bool lastEmpty = text.paragraphLength(text.paragraphCount() - 1) == 0;
    if (!wordWrap()) {
        const int count = lineCount();
        return [count] { return count; };
    }
    return [count = index().lineCountLater(), lastEmpty] {
        return int(std::max<qint64>(1, count())) - (lastEmpty ? 1 : 0);
    };
}

std::function<int()> EditSurface::lineOfPositionLater(int position)
{
    if (!wordWrap()) {
        const int line = lineOfPosition(position);
        return [line] { return line; };
    }
    return [line = index().lineOfLater(position)] { return int(line()); };
}

QString EditSurface::line(int index)
{
    const Span span = lineSpan(index);
    return span.valid() ? document().text().mid(span.start, span.length) : QString();
}

void EditSurface::setLine(int index, const QString &text)
{
    const Span span = lineSpan(index);
    if (span.valid())
        replaceRange(span.start, span.start + span.length, text);
}

int EditSurface::lineOfPosition(int position)
{
    qsizetype at = position;
    if (position < 0)
        at = m_view->hasSelection() ? m_view->selectionStart() : m_view->caretLineStart();
    if (!wordWrap())
        return int(document().text().paragraphOf(std::clamp<qsizetype>(at, 0, textLength())));
    return int(index().lineOf(at));
}

int EditSurface::lineStart(int index)
{
    const Span span = lineSpan(index);
    return span.valid() ? int(span.start) : -1;
}

// --- prefixes in front of lines -----------------------------------------------------------

qint64 EditSurface::prefixLines(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs)
{
    first = std::max<qint64>(first, 0);
    if (first > last || prefix.isEmpty() || isReadOnly())
        return last + 1;
    return wordWrap() ? prefixWrappedLines(first, last, prefix, budgetNs)
                      : prefixParagraphs(first, last, prefix, budgetNs);
}

// Without word wrap a control line is a paragraph: the paragraphs in
// front of which the prefix goes are written anew as one change.
qint64 EditSurface::prefixParagraphs(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs)
{
    const TextStore &text = document().text();
    const qint64 count = text.paragraphCount();
    if (first >= count)
        return last + 1;
    QElapsedTimer clock;
    clock.start();
    const qsizetype regionStart = text.paragraphStart(first);
    QString written;
    qint64 next = first;
    // The paragraphs are read one after another, not looked up one by one.
    written += prefix;
    text.forEachChunk(regionStart, text.size() - regionStart, [&](QStringView chunk) {
        for (qsizetype at = 0; at < chunk.size();) {
            const qsizetype lf = chunk.indexOf(u'\n', at);
            written += chunk.sliced(at, (lf < 0 ? chunk.size() : lf + 1) - at);
            if (lf < 0)
                break;
            at = lf + 1;
            ++next;
            if (next > last || clock.nsecsElapsed() >= budgetNs)
                return false;
            written += prefix;
        }
        return true;
    });
    if (written.endsWith(u'\n'))
        written.chop(2);   // the last paragraph written ends before its break
    else
        ++next;   // the text's last paragraph
    const qint64 lastWritten = next - 1;
    const qsizetype regionEnd = text.paragraphStart(lastWritten) + text.paragraphLength(lastWritten);
    replaceRange(regionStart, regionEnd, written);
    // A number past the last line changes nothing: the run is done.
    return next >= count ? last + 1 : next;
}

// With word wrap a control line is a display line, and a prefix put in
// front of one folds its paragraph anew (the line above may take the
// prefix's first blanks, or give up its last word) before the next line is
// found. Each paragraph touched is written anew as the prefixes go in one
// line after another, folding only the line above and the line at hand;
// all of them make one change.
qint64 EditSurface::prefixWrappedLines(qint64 first, qint64 last, QStringView prefix, qint64 budgetNs)
{
    WrapIndex &wraps = index();
    const std::optional<WrapIndex::Line> firstLine = wraps.line(first);
    if (!firstLine)
        return last + 1;
    const TextStore &text = document().text();
    const linewrap::Rules rules = wraps.rules();
    linewrap::CharacterWidths &widths = wraps.characterWidths();
    QElapsedTimer clock;
    clock.start();

    // The first line of a fold is decided by what is read so far only when
    // it falls this far from the end of it (or what is read is all there is).
    const auto foldOf = [&](const QString &line, qsizetype &fold, bool whole) {
        linewrap::Folder folder(line, rules, widths);
        fold = folder.next();
        return whole || fold + kFoldMargin < line.size();
    };

    qsizetype paragraph = text.paragraphOf(firstLine->start);
    const qsizetype regionStart = text.paragraphStart(paragraph);
    QString written;   // the paragraphs written anew, joined by CR LF
    QString now;       // the line above, what is pending and a window of the text after
    qint64 next = first;
    bool outOfTime = false;
    // What the caret needs of the last line written: the text after the
    // prefix as it was (pending text, then the paragraph's own from `from`).
    struct LastLine {
        qsizetype insertedAt = -1;
        QString pending;
        qsizetype paragraphStart = 0;
        qsizetype paragraphLength = 0;
        qsizetype from = 0;
    } lastLine;
    for (bool firstParagraph = true; next <= last && paragraph < text.paragraphCount() && !outOfTime; ++paragraph) {
        if (!firstParagraph)
            written += textbreaks::kCrLf;
        const qsizetype start = text.paragraphStart(paragraph);
        const qsizetype length = text.paragraphLength(paragraph);
        // A paragraph of a usual length is read once; a long one a window at
        // a time.
        const bool whole = length <= kWholeParagraph;
        const QString body = whole ? text.mid(start, length) : QString();
        QString window;
        const auto originalText = [&](qsizetype from, qsizetype count) -> QStringView {
            count = std::min(count, length - from);
            if (whole)
                return QStringView(body).sliced(from, count);
            window = text.mid(start + from, count);
            return window;
        };
        // The paragraph as it goes: `written` holds what is settled, then
        // comes the line above the one at hand (`above`, which may still take
        // or give up characters), then what is left: `pending` (inserted
        // text not yet placed) and the paragraph's own text from `original`.
        QString above;
        qsizetype original = 0;
        if (firstParagraph) {
            original = firstLine->start - start;
            const auto starts = wraps.lineStarts(paragraph);
            const auto line = std::upper_bound(starts->begin(), starts->end(), original) - 1;
            const qsizetype aboveStart = line == starts->begin() ? original : *(line - 1);
            written += originalText(0, aboveStart);
            above = originalText(aboveStart, original - aboveStart).toString();
        }
        firstParagraph = false;
        QString pending;
        for (;;) {
            lastLine = {regionStart + written.size() + above.size(), pending, start, length, original};
            pending.prepend(prefix);
            // The line above and the line at hand, folded anew.
            qsizetype aboveEnd = 0;
            qsizetype lineEnd = 0;
            for (qsizetype size = kFoldWindow;; size *= 2) {
                const QStringView tail = originalText(original, size);
                now.resize(0);
                now += above;
                now += pending;
                now += tail;
                const bool all = original + tail.size() >= length;
                linewrap::Folder folder(now, rules, widths);
                aboveEnd = above.isEmpty() ? 0 : folder.next();
                lineEnd = folder.next();
                if (all || lineEnd + kFoldMargin < now.size())
                    break;
            }
            ++next;
            // The line above is settled now; the line at hand becomes the
            // line above the next one.
            const qsizetype carried = above.size() + pending.size();
            written += QStringView(now).first(aboveEnd);
            above = now.mid(aboveEnd, lineEnd - aboveEnd);
            pending = lineEnd < carried ? now.mid(lineEnd, carried - lineEnd) : QString();
            original += std::max<qsizetype>(0, lineEnd - carried);
            const bool paragraphDone = pending.isEmpty() && original >= length;
            if (clock.nsecsElapsed() >= budgetNs)
                outOfTime = true;
            if (paragraphDone || next > last || outOfTime)
                break;
        }
        written += above;
        written += pending;
        written += originalText(original, length - original);
    }
    const qsizetype regionEnd = text.paragraphStart(paragraph - 1) + text.paragraphLength(paragraph - 1);
    if (next <= last && paragraph >= text.paragraphCount() && !outOfTime)
        next = last + 1;   // past the last line: the rest changes nothing

    // The caret goes behind the last line written as it was before its
    // prefix, as writing the line back behind the prefix leaves it.
    qsizetype oldLineLength = 0;
    for (qsizetype size = kFoldWindow;; size *= 2) {
        const qsizetype count = std::min(size, lastLine.paragraphLength - lastLine.from);
        const QString before = lastLine.pending + text.mid(lastLine.paragraphStart + lastLine.from, count);
        if (foldOf(before, oldLineLength, lastLine.from + count >= lastLine.paragraphLength))
            break;
    }
    replaceRange(regionStart, regionEnd, written);
    const qsizetype caret = lastLine.insertedAt + prefix.size() + oldLineLength;
    m_view->setSelection(caret, caret);
    return next;
}

// --- scrolling ------------------------------------------------------------------------------

void EditSurface::scrollLines(int lines)
{
    if (lines == 0)
        return;
    QScrollBar *v = m_view->verticalScrollBar();
    if (!wordWrap()) {
        v->setValue(int(std::clamp<qint64>(qint64(v->value()) + lines, 0, v->maximum())));
        return;
    }
    // Counted from the view's top line: the lines above it are counted
    // exactly first (the index does it at once), so that no estimate moves
    // where the scroll ends.
    WrapIndex &wraps = index();
    const qint64 top = wraps.lineOf(m_view->topPosition());
    const qint64 lastTop = std::max<qint64>(0, wraps.lineCount() - m_view->linesPerPage());
    const qint64 target = std::clamp<qint64>(top + lines, 0, lastTop);
    const std::optional<WrapIndex::Line> line = wraps.line(target);
    m_view->scrollToPositionAtTop(line ? line->start : 0);
}

void EditSurface::showLastPage()
{
    // The last page's top is found from the last lines, however many above
    // are still estimates.
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    const TextStore &text = document().text();
    qsizetype top = text.size();
    const int page = m_view->linesPerPage();
    WrapIndex &wraps = index();
    qsizetype paragraph = text.paragraphCount() - 1;
    int counted = 0;
    while (paragraph >= 0) {
        const auto starts = wraps.lineStarts(paragraph);
        const qsizetype start = text.paragraphStart(paragraph);
        for (auto it = starts->rbegin(); it != starts->rend() && counted < page; ++it, ++counted)
            top = start + *it;
        if (counted >= page)
            break;
        --paragraph;
    }
    m_view->scrollToPositionAtTop(top);
}

void EditSurface::scrollUpByLineOf(int position)
{
    // From the top line or below it the scroll reaches the first line.
    if (!wordWrap() || position >= m_view->topPosition())
        m_view->scrollToPositionAtTop(0);
    else
        scrollLines(-lineOfPosition(position));
}

void EditSurface::scrollDownByLinesAfter(int position)
{
    // From above the view, or from no further below its top line than a
    // page is high, the scroll reaches the last page: the lines above are
    // not counted for it.
    if (wordWrap() && m_view->rowOf(position) <= m_view->linesPerPage()) {
        showLastPage();
        return;
    }
    scrollLines(controlLineCount() - lineOfPosition(position));
}

int EditSurface::lastLineStart()
{
    const TextStore &text = document().text();
    const qsizetype last = text.paragraphCount() - 1;
    const qsizetype start = text.paragraphStart(last);
    if (!wordWrap())
        return int(start);
    return int(start + index().lineStarts(last)->back());
}

// --- the status line ------------------------------------------------------------------------

EditSurface::CaretLine EditSurface::caretLineForStatus()
{
    const qsizetype at = m_view->hasSelection() ? m_view->selectionStart() : m_view->caretLineStart();
    const TextStore &text = document().text();
    const qsizetype paragraph = text.paragraphOf(at);
    if (!wordWrap())
        return {int(paragraph), true};
    WrapIndex &wraps = index();
    // The caret's own paragraph is folded now; those above may wait.
    const qint64 inParagraph = wraps.lineInParagraph(paragraph, at - text.paragraphStart(paragraph));
    const bool exact = wraps.counts().inexactBefore(paragraph) == 0;
    m_statusWaits = !exact;
    return {int(wraps.firstLineAsItStands(paragraph) + inParagraph), exact};
}

void EditSurface::noteCountsChanged()
{
    if (m_statusWaits && index().allExact()) {
        m_statusWaits = false;
        emit settled();
    }
}

// --- flag, undo, clipboard, focus -------------------------------------------------------------

bool EditSurface::modified() const
{
    return document().modified() && !m_fillPending;
}

void EditSurface::setModified(bool modified)
{
    document().setModified(modified);
}

void EditSurface::controlUndo()
{
    m_view->undo();
}

void EditSurface::copyToClipboard()
{
    m_view->copy();
}

void EditSurface::cutToClipboard()
{
    m_view->cut();
}

void EditSurface::pasteFromClipboard()
{
    m_view->paste();
}

void EditSurface::pasteText(const QString &text)
{
    m_view->paste(text);
}

void EditSurface::setFocus()
{
    m_view->setFocus();
}

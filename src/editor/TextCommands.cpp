#include "editor/TextCommands.h"

#include "editor/DateText.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "editor/TextBreaks.h"
#include "editor/TextTransforms.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

using textbreaks::kCrLf;

// How long the selected-line prefix works before the window gets its turn
// to repaint and to handle input: one frame.
constexpr qint64 kSliceNs = 16'000'000;

constexpr int kWindowFontPoints = 8;

QString withBreak(QString text)
{
    text += kCrLf;
    return text;
}

qreal pointSizeOf(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

}   // namespace

TextCommands::TextCommands(EditSurface &memo, QWidget &window, QObject *parent)
    : QObject(parent), m_memo(memo), m_window(window)
{
}

// --- editing ----------------------------------------------------------------

void TextCommands::undo()
{
    m_snapshot.restoreInto(m_memo);
}

void TextCommands::cut()
{
    m_memo.cutToClipboard();
}

void TextCommands::copy()
{
    m_memo.copyToClipboard();
}

void TextCommands::paste()
{
    m_memo.pasteFromClipboard();
}

void TextCommands::toggleSelectAll()
{
    if (m_memo.selectionLength() == m_memo.textLength())
        m_memo.setSelectionLength(0);
    else
        m_memo.selectAll();
}

void TextCommands::goToStart()
{
    // Up by the line of the selection start.
    m_memo.scrollUpByLineOf(m_memo.selectionStart());
    m_memo.setSelectionStart(0);
    emit statusOutdated();
    m_memo.setFocus();
}

void TextCommands::goToEnd()
{
    // Down by the lines from the selection start's to the end, then to the
    // start of the last line.
    m_memo.scrollDownByLinesAfter(m_memo.selectionStart());
    m_memo.setSelectionStart(m_memo.lastLineStart());
    emit statusOutdated();
}

// --- line prefixes ----------------------------------------------------------

LineRange TextCommands::selectedLines()
{
    if (m_firstSelectedLine)
        m_selectedLines.first = std::exchange(m_firstSelectedLine, nullptr)();
    if (m_lastSelectedLine)
        m_selectedLines.last = std::exchange(m_lastSelectedLine, nullptr)();
    return m_selectedLines;
}

void TextCommands::setSelectedLines(LineRange lines)
{
    m_selectedLines = lines;
    m_firstSelectedLine = m_lastSelectedLine = nullptr;
}

// Every key and mouse button let go of in the memo comes here: on a big text
// whose display lines are not all counted yet, the lines are counted only if
// a command asks for them, from the text and look of this moment.
void TextCommands::noteSelectedLines()
{
    const int start = m_memo.selectionStart();
    m_firstSelectedLine = m_memo.lineOfPositionLater(start);
    m_lastSelectedLine = m_memo.lineOfPositionLater(start + m_memo.selectionLength());
}

void TextCommands::prefixSelectedLines(QStringView prefixView)
{
    m_snapshot.take(m_memo);
    const LineRange lines = selectedLines();
    const qint64 last = lines.last;
    qint64 next = lines.first;
    if (last < next)
        return;
    // Between slices anything may happen: other commands change the text
    // (the run goes on with the next line number on the text they left, and
    // with its own prefix whatever prefix they use), the window closes (the
    // program is ending: the run stops) or goes away.
    const QString prefix = prefixView.toString();
    const QPointer<TextCommands> alive(this);
    const int stopRequests = m_stopRequests;
    for (;;) {
        next = m_memo.prefixLines(next, last, prefix, kSliceNs);
        if (next > last)
            break;
        QCoreApplication::processEvents();
        if (!alive || m_stopRequests != stopRequests)
            return;
    }
}

void TextCommands::prefixAllLines(QStringView prefix)
{
    if (m_memo.isReadOnly())
        return;
    // The range becomes every line of the text as it is now; a big text not
    // yet counted is counted only if the range is ever used.
    setSelectedLines({0, 0});
    m_lastSelectedLine = m_memo.lineCountLater();
    const QString before = m_memo.text();
    m_snapshot.hold(before);
    m_memo.setText(texttransforms::prefixAfterBreaks(before, prefix));
    QString first = prefix.toString();
    first += m_memo.line(0);
    m_memo.setLine(0, first);
}

void TextCommands::stopRuns()
{
    ++m_stopRequests;
}

// --- blank removal ----------------------------------------------------------

void TextCommands::removeEmptyLines(Scope scope)
{
    if (m_memo.isReadOnly())
        return;
    if (scope == Scope::Selection) {
        m_snapshot.takeIfEmpty(m_memo);
        m_memo.replaceSelection(texttransforms::removeEmptyLinesInSelection(m_memo.selectedText()));
        return;
    }
    const QString text = m_memo.text();
    m_snapshot.holdIfEmpty(text);
    m_memo.setText(texttransforms::removeEmptyLines(text));
}

void TextCommands::removeBlanks(Scope scope)
{
    m_snapshot.take(m_memo);
    if (scope == Scope::Selection) {
        m_memo.replaceSelection(texttransforms::removeBlanksInSelection(m_memo.selectedText()));
        return;
    }
    // Removing the four kinds one after the other and writing the text after
    // each leaves the memo as one write of the final text does; the status
    // line simply follows once instead of up to four times.
    m_memo.setText(texttransforms::removeBlanks(m_memo.text()));
}

void TextCommands::removeEmptyLinesAndBlanks(Scope scope)
{
    if (m_memo.isReadOnly())
        return;
    if (scope == Scope::Selection) {
        m_snapshot.take(m_memo);
        m_memo.replaceSelection(texttransforms::removeEmptyLinesAndBlanksInSelection(m_memo.selectedText()));
        return;
    }
    // The empty-line removal, then the blank removal, as the two commands do
    // them one after the other. The second always takes the snapshot, so the
    // snapshot ends up as the text between the two steps, and the memo gets
    // the text the second leaves: the same end as writing it twice, in one write.
    const QString betweenSteps = texttransforms::removeEmptyLines(m_memo.text());
    m_snapshot.hold(betweenSteps);
    m_memo.setText(texttransforms::removeBlanks(betweenSteps));
}

// --- insertions at the caret ------------------------------------------------

void TextCommands::replaceSelection(const QString &text)
{
    m_snapshot.take(m_memo);
    m_memo.replaceSelection(text);
}

void TextCommands::encloseSelection(BracketPair pair)
{
    m_snapshot.take(m_memo);
    QString text = pair.opening.toString();
    text += m_memo.selectedText();
    text += pair.closing;
    m_memo.replaceSelection(text);
}

void TextCommands::insertLineBreaks(int count)
{
    QString breaks;
    for (int i = 0; i < count; ++i)
        breaks += kCrLf;
    replaceSelection(breaks);
}

void TextCommands::deleteSelection()
{
    replaceSelection(QString());
}

void TextCommands::insertLine(const QString &text)
{
    replaceSelection(withBreak(text));
}

void TextCommands::insertDate()
{
    m_snapshot.take(m_memo);
    m_memo.replaceSelection(withBreak(datetext::dateText(m_clock().date(), m_locale)));
}

void TextCommands::insertTime()
{
    m_snapshot.take(m_memo);
    m_memo.replaceSelection(withBreak(datetext::timeText(m_clock().time(), m_locale)));
}

void TextCommands::insertDateTime()
{
    m_snapshot.take(m_memo);
    // The clock is read twice: for the time first, then for the date.
    QString stamp = datetext::timeText(m_clock().time(), m_locale);
    stamp += u' ';
    stamp += datetext::dateText(m_clock().date(), m_locale);
    stamp += kCrLf;
    m_memo.replaceSelection(stamp);
}

void TextCommands::insertSeparatorLine()
{
    m_snapshot.take(m_memo);

    // Half the memo's width in hyphens of the window's face at the memo's size.
    const QWidget &memoWidget = *m_memo.widget();
    QFont windowFont = m_window.font();
    windowFont.setPointSizeF(pointSizeOf(memoWidget.font()));
    m_window.setFont(windowFont);
    // A hyphen too small to measure counts one pixel wide.
    const int hyphen = std::max(1, m_window.fontMetrics().horizontalAdvance(QLatin1Char('-')));
    const int count = (memoWidget.width() / 2) / hyphen;
    windowFont.setPointSize(kWindowFontPoints);
    m_window.setFont(windowFont);

    // The line goes in as the user's paste would, a step of the memo's own
    // undo, but straight: the clipboard keeps whatever the user copied.
    m_memo.pasteText(withBreak(QString(count, QLatin1Char('-'))));
}

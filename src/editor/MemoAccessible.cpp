#include "editor/MemoAccessible.h"

#include "editor/MemoAccess.h"
#include "editor/MemoDocument.h"
#include "editor/TextBoundaries.h"
#include "editor/TextBreaks.h"
#include "editor/WordRuns.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// A word or a sentence is first looked for this far on each side of the
// offset; the stretch doubles while the word or the sentence reaches its
// edge, up to the longest piece.
constexpr qsizetype kFirstLook = 512;
// The most text a change event carries: a screen reader reads out the
// start of a big paste, and asks for the rest if it wants it.
constexpr qsizetype kMostReportedText = 65536;

// A position on the start of a character: never between CR and LF, nor
// inside a surrogate pair or a cluster of code points a reader sees as one.
qsizetype onCharacter(const TextStore &text, qsizetype position)
{
    return textboundaries::characterStart(text, std::clamp<qsizetype>(position, 0, text.size()));
}

bool isBlankAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    const char32_t code = c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()
                              ? QChar::surrogateToUcs4(c, text[at + 1])
                              : c.unicode();
    return wordruns::kindOf(code) == wordruns::Kind::Blank;
}

// At most kMostReportedText units of a change, never part of a character,
// with LF breaks.
QString excerpt(const TextStore &text, qsizetype position, qsizetype length)
{
    qsizetype taken = std::min(length, kMostReportedText);
    if (taken < length && taken > 0)
        taken = std::max<qsizetype>(textboundaries::characterStart(text, position + taken) - position, 0);
    return text.desktopText(position, taken);
}

QString rgb(const QColor &color)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// Tells screen readers what changes in a memo view: its text, its caret and
// its selection. It follows the view only while accessibility is active, so
// that a desktop without a screen reader pays nothing for it.
class MemoAccessibleEvents : public QObject, public QAccessible::ActivationObserver {
public:
    static constexpr QLatin1StringView kName{"memoAccessibleEvents"};

    MemoAccessibleEvents(QWidget *widget, MemoAccess *view) : QObject(widget), m_widget(widget), m_view(view)
    {
        setObjectName(kName);
        QAccessible::installActivationObserver(this);
        follow(QAccessible::isActive());
    }
    ~MemoAccessibleEvents() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override { follow(active); }

private:
    void follow(bool active);
    void textChanged(qsizetype position, qsizetype removed, qsizetype inserted);
    void caretChanged();
    void caretPlaceChanged();
    qsizetype offsetOf(qsizetype position) const { return m_view->document().text().desktopOffset(position); }

    QWidget *m_widget;   // the view, as events name it
    MemoAccess *m_view;
    bool m_following = false;
    QMetaObject::Connection m_textChanges;
    QMetaObject::Connection m_caretMoves;
    // The text as it stood after the last change (a copy shares the
    // store's nodes): what a change removed is read from it.
    TextStore m_lastText;
    // As the screen reader was told of them: offsets, a break counting one.
    qsizetype m_lastCaret = 0;
    qsizetype m_lastSelectionStart = 0;
    qsizetype m_lastSelectionEnd = 0;
};

void MemoAccessibleEvents::follow(bool active)
{
    if (active == m_following)
        return;
    m_following = active;
    if (active) {
        m_lastText = m_view->document().text();
        m_lastCaret = offsetOf(m_view->position());
        m_lastSelectionStart = offsetOf(m_view->selectionStart());
        m_lastSelectionEnd = offsetOf(m_view->selectionEnd());
        m_textChanges = connect(&m_view->document(), &MemoDocument::contentsChanged, this,
                                &MemoAccessibleEvents::textChanged);
        m_caretMoves = m_view->onCaretMoved(this, [this] { caretChanged(); });
    } else {
        disconnect(m_textChanges);
        disconnect(m_caretMoves);
        m_lastText = TextStore();
    }
}

void MemoAccessibleEvents::textChanged(qsizetype position, qsizetype removed, qsizetype inserted)
{
    const TextStore &text = m_view->document().text();
    QString removedText;
    if (removed > 0) {
        // A change made while another was being told of finds the text
        // before it gone: blanks of the same length stand for what it removed.
        const bool known = m_lastText.size() - removed + inserted == text.size()
                           && position + removed <= m_lastText.size();
        removedText = known ? excerpt(m_lastText, position, removed)
                            : QString(std::min(removed, kMostReportedText), u' ');
    }
    const QString insertedText = inserted > 0 ? excerpt(text, position, inserted) : QString();
    m_lastText = text;

    // A change never starts inside a CR LF, and the text before it is the same.
    const int at = int(text.desktopOffset(position));
    const int caret = int(offsetOf(m_view->position()));
    if (removed == 0) {
        QAccessibleTextInsertEvent event(m_widget, at, insertedText);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else if (inserted == 0) {
        QAccessibleTextRemoveEvent event(m_widget, at, removedText);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(m_widget, at, removedText, insertedText);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    // The caret moves with the text around it. The selection is told of
    // once the view has settled it: typing over a selection shifts it before
    // it goes.
    caretPlaceChanged();
}

void MemoAccessibleEvents::caretPlaceChanged()
{
    const qsizetype caret = offsetOf(m_view->position());
    if (caret == m_lastCaret)
        return;
    m_lastCaret = caret;
    QAccessibleTextCursorEvent event(m_widget, int(caret));
    QAccessible::updateAccessibility(&event);
}

void MemoAccessibleEvents::caretChanged()
{
    caretPlaceChanged();
    const qsizetype caret = m_lastCaret;
    const qsizetype start = offsetOf(m_view->selectionStart());
    const qsizetype end = offsetOf(m_view->selectionEnd());
    if (start == m_lastSelectionStart && end == m_lastSelectionEnd)
        return;
    // A selection, or one that has just gone.
    const bool told = start != end || m_lastSelectionStart != m_lastSelectionEnd;
    m_lastSelectionStart = start;
    m_lastSelectionEnd = end;
    if (told) {
        QAccessibleTextSelectionEvent event(m_widget, int(start), int(end));
        event.setCursorPosition(int(caret));
        QAccessible::updateAccessibility(&event);
    }
}

// The first time a screen reader asks for a memo view, it gets its
// interface, and the view's changes are told from then on.
QAccessibleInterface *memoInterface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QAbstractScrollArea *>(object);
    auto *view = qobject_cast<MemoAccess *>(object);
    if (!widget || !view)
        return nullptr;
    if (!widget->findChild<QObject *>(MemoAccessibleEvents::kName, Qt::FindDirectChildrenOnly))
        new MemoAccessibleEvents(widget, view);
    return new MemoAccessible(widget);
}

}   // namespace

void MemoAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&memoInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

MemoAccessible::MemoAccessible(QAbstractScrollArea *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

MemoAccess *MemoAccessible::view() const
{
    return qobject_cast<MemoAccess *>(widget());
}

QAbstractScrollArea *MemoAccessible::scrollArea() const
{
    return static_cast<QAbstractScrollArea *>(widget());
}

void *MemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    if (view()->document().readOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

QString MemoAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->document().text().desktopText(0, view()->document().size());
    return QAccessibleWidget::text(type);
}

void MemoAccessible::setText(QAccessible::Text type, const QString &text)
{
    if (type == QAccessible::Value)
        replaceText(0, characterCount(), text);
    else
        QAccessibleWidget::setText(type, text);
}

// --- children -------------------------------------------------------------------

QWidgetList MemoAccessible::shownScrollBars() const
{
    QWidgetList shown;
    for (QScrollBar *bar : {scrollArea()->horizontalScrollBar(), scrollArea()->verticalScrollBar()}) {
        // The scroll area keeps each bar in a container of its own, its child.
        if (bar->isVisible() && bar->parentWidget() && bar->parentWidget() != widget())
            shown.append(bar->parentWidget());
    }
    return shown;
}

int MemoAccessible::childCount() const
{
    return int(shownScrollBars().size());
}

QAccessibleInterface *MemoAccessible::child(int index) const
{
    QWidget *bar = shownScrollBars().value(index);
    return bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
}

int MemoAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    return int(shownScrollBars().indexOf(qobject_cast<QWidget *>(child->object())));
}

QAccessibleInterface *MemoAccessible::childAt(int x, int y) const
{
    for (QWidget *bar : shownScrollBars()) {
        if (QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(bar);
    }
    return nullptr;
}

// --- caret and selection ----------------------------------------------------------

void MemoAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || view()->selectionStart() == view()->selectionEnd())
        return;
    *startOffset = offsetOf(view()->selectionStart());
    *endOffset = offsetOf(view()->selectionEnd());
}

int MemoAccessible::selectionCount() const
{
    return view()->selectionStart() != view()->selectionEnd() ? 1 : 0;
}

void MemoAccessible::addSelection(int startOffset, int endOffset)
{
    // The view has one selection: a new one takes its place.
    setSelection(0, startOffset, endOffset);
}

void MemoAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        view()->select(view()->position(), view()->position());
}

void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->select(positionOf(startOffset), positionOf(endOffset));
}

int MemoAccessible::cursorPosition() const
{
    return offsetOf(view()->position());
}

void MemoAccessible::setCursorPosition(int position)
{
    const qsizetype at = positionOf(position);
    view()->select(at, at);
}

// --- reading -------------------------------------------------------------------------

int MemoAccessible::offsetOf(qsizetype position) const
{
    return int(view()->document().text().desktopOffset(position));
}

qsizetype MemoAccessible::positionOf(int offset) const
{
    return view()->document().text().positionOfDesktopOffset(offset);
}

int MemoAccessible::characterCount() const
{
    return int(view()->document().text().desktopSize());
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const TextStore &text = view()->document().text();
    const qsizetype end = endOffset < 0 ? text.size() : positionOf(endOffset);
    const qsizetype start = std::min(positionOf(startOffset), end);
    return text.desktopText(start, end - start);
}

QString MemoAccessible::handOut(Span span, int *startOffset, int *endOffset) const
{
    const TextStore &text = view()->document().text();
    *startOffset = offsetOf(span.start);
    *endOffset = offsetOf(span.end);
    return text.desktopText(span.start, span.end - span.start);
}

std::optional<MemoAccessible::Span> MemoAccessible::pieceAtOffset(int offset,
                                                                  QAccessible::TextBoundaryType boundaryType) const
{
    const TextStore &text = view()->document().text();
    if (offset == -1)   // the end, as Qt's own text interfaces take it
        offset = characterCount();
    if (text.isEmpty() || offset < 0 || offset > characterCount())
        return std::nullopt;
    const qsizetype position = onCharacter(text, positionOf(offset));
    return pieceAt(position, boundaryType, position == view()->position());
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                     int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::optional<Span> at = pieceAtOffset(offset, boundaryType);
    return at ? handOut(*at, startOffset, endOffset) : QString();
}

QString MemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::optional<Span> at = pieceAtOffset(offset, boundaryType);
    if (!at || at->start == 0 || boundaryType == QAccessible::NoBoundary)
        return QString();
    const TextStore &text = view()->document().text();
    Span before = pieceAt(onCharacter(text, at->start - 1), boundaryType);
    before.end = std::min(before.end, at->start);   // a cut word or sentence
    return handOut(before, startOffset, endOffset);
}

QString MemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                        int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::optional<Span> at = pieceAtOffset(offset, boundaryType);
    if (!at || boundaryType == QAccessible::NoBoundary)
        return QString();
    const TextStore &text = view()->document().text();
    if (at->end < text.size()) {
        Span after = pieceAt(onCharacter(text, at->end), boundaryType);
        after.start = std::max(after.start, at->end);   // a cut word or sentence
        return handOut(after, startOffset, endOffset);
    }
    // After the line break that ends the text comes its empty last line.
    const bool lines = boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary;
    if (lines && at->start < text.size() && text.at(text.size() - 1) == u'\n')
        return handOut({text.size(), text.size()}, startOffset, endOffset);
    return QString();
}

MemoAccessible::Span MemoAccessible::pieceAt(qsizetype position, QAccessible::TextBoundaryType type,
                                             bool asCaret) const
{
    switch (type) {
    case QAccessible::CharBoundary:
        return characterAt(position);
    case QAccessible::WordBoundary:
        return wordAt(position);
    case QAccessible::SentenceBoundary:
        return sentenceAt(position);
    case QAccessible::LineBoundary:
        return lineAt(position, asCaret);
    case QAccessible::ParagraphBoundary:
        return paragraphAt(position);
    case QAccessible::NoBoundary:
        break;
    }
    return {0, view()->document().size()};
}

MemoAccessible::Span MemoAccessible::characterAt(qsizetype position) const
{
    const TextStore &text = view()->document().text();
    if (position >= text.size())
        return {text.size(), text.size()};
    const qsizetype start = textboundaries::characterStart(text, position);
    return {start, textboundaries::characterAfter(text, start)};
}

namespace {

// The paragraph a position lies in, with the line break that ends it.
struct ParagraphPlace {
    qsizetype start = 0;
    qsizetype end = 0;        // where its line break starts
    qsizetype breakEnd = 0;   // after its line break (its end, for the last)

    ParagraphPlace(const TextStore &text, qsizetype position)
    {
        const qsizetype paragraph = text.paragraphOf(position);
        start = text.paragraphStart(paragraph);
        end = start + text.paragraphLength(paragraph);
        breakEnd = end < text.size() ? end + textbreaks::kCrLf.size() : end;
    }
};

// A display line or a paragraph longer than the longest piece is handed out
// in pieces of that length from its start (never splitting a character);
// the last piece takes the line break. `contentEnd` is where the
// break starts.
template <typename Span>
Span pieceOf(const TextStore &text, Span whole, qsizetype contentEnd, qsizetype position)
{
    constexpr qsizetype longest = MemoAccessible::kLongestPiece;
    if (whole.end - whole.start <= longest)
        return whole;
    const auto pieceStart = [&](qsizetype k) {
        const qsizetype at = whole.start + k * longest;
        return textboundaries::characterStart(text, at);
    };
    const qsizetype last = (contentEnd - whole.start - 1) / longest;
    qsizetype k = std::min(last, (position - whole.start) / longest);
    if (k > 0 && position < pieceStart(k))
        --k;
    else if (k < last && position >= pieceStart(k + 1))
        ++k;
    return {pieceStart(k), k == last ? whole.end : pieceStart(k + 1)};
}

}   // namespace

MemoAccessible::Span MemoAccessible::wordAt(qsizetype position) const
{
    const TextStore &text = view()->document().text();
    const ParagraphPlace paragraph(text, position);
    if (position >= paragraph.end) {
        if (paragraph.end < text.size())
            return {paragraph.end, paragraph.breakEnd};   // the line break is a word of its own
        if (paragraph.end == paragraph.start)
            return {position, position};
        position = paragraph.end - 1;   // at the end of the text: its last word
    }
    for (qsizetype reach = kFirstLook;; reach *= 2) {
        const qsizetype from = std::max(paragraph.start, position - reach);
        const qsizetype to = std::min(paragraph.end, position + reach);
        const QString stretch = text.mid(from, to - from);
        wordruns::Run run = wordruns::runAt(stretch, position - from);
        // Blanks belong to the word before them; those a paragraph starts
        // with stand alone.
        if (run.start > 0 && isBlankAt(stretch, run.start))
            run = wordruns::runAt(stretch, run.start - 1);
        const qsizetype end = wordruns::nextWordStart(stretch, run.start);
        const bool cut = (run.start == 0 && from > paragraph.start) || (end == stretch.size() && to < paragraph.end);
        if (!cut || reach >= kLongestPiece)
            return {from + run.start, from + end};
    }
}

MemoAccessible::Span MemoAccessible::sentenceAt(qsizetype position) const
{
    const TextStore &text = view()->document().text();
    const ParagraphPlace paragraph(text, position);
    if (paragraph.end == paragraph.start)
        return {paragraph.start, paragraph.breakEnd};   // an empty line: its line break
    position = std::min(position, paragraph.end - 1);
    for (qsizetype reach = kFirstLook;; reach *= 2) {
        const qsizetype from = std::max(paragraph.start, position - reach);
        const qsizetype to = std::min(paragraph.end, position + reach);
        const QString stretch = text.mid(from, to - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, stretch);
        const qsizetype at = position - from;
        finder.setPosition(at);
        const qsizetype start = finder.isAtBoundary() ? at : std::max<qsizetype>(0, finder.toPreviousBoundary());
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = stretch.size();
        const bool cut = (start == 0 && from > paragraph.start) || (end == stretch.size() && to < paragraph.end);
        if (!cut || reach >= kLongestPiece) {
            // The paragraph's last sentence takes its line break.
            return {from + start, from + end == paragraph.end ? paragraph.breakEnd : from + end};
        }
    }
}

MemoAccessible::Span MemoAccessible::lineAt(qsizetype position, bool asCaret) const
{
    MemoAccess *memo = view();
    const TextStore &text = memo->document().text();
    const qsizetype paragraph = text.paragraphOf(position);
    const ParagraphPlace place(text, position);
    const auto starts = memo->lineStarts(paragraph);
    auto line = std::upper_bound(starts->begin(), starts->end(), position - place.start) - 1;
    // The caret where a paragraph folds may stand at the end of the line
    // before the fold.
    if (asCaret && line != starts->begin() && place.start + *line == position && memo->caretLineStart() < position)
        --line;
    const qsizetype start = place.start + *line;
    const bool last = line + 1 == starts->end();
    const qsizetype contentEnd = last ? place.end : place.start + *(line + 1);
    return pieceOf(text, Span{start, last ? place.breakEnd : contentEnd}, contentEnd, position);
}

MemoAccessible::Span MemoAccessible::paragraphAt(qsizetype position) const
{
    const TextStore &text = view()->document().text();
    const ParagraphPlace place(text, position);
    return pieceOf(text, Span{place.start, place.breakEnd}, place.end, position);
}

// --- where the text is ---------------------------------------------------------------

QRect MemoAccessible::characterRect(int offset) const
{
    MemoAccess *memo = view();
    const TextStore &text = memo->document().text();
    if (offset < 0 || offset > characterCount())
        return QRect();
    const qsizetype position = onCharacter(text, positionOf(offset));
    if (position < memo->topPosition())
        return QRect();
    const QRect rect = memo->rectOf(position);
    if (rect.top() >= scrollArea()->viewport()->height())
        return QRect();
    return QRect(scrollArea()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int MemoAccessible::offsetAtPoint(const QPoint &point) const
{
    QWidget *viewport = scrollArea()->viewport();
    const QPoint local = viewport->mapFromGlobal(point);
    if (!viewport->rect().contains(local))
        return -1;
    return offsetOf(view()->characterAt(local));
}

void MemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    // The start of the range is brought into view: at the top when it is
    // above or below what is shown, and in the middle of the width when
    // lines do not fold and it lies beside.
    MemoAccess *memo = view();
    const qsizetype start = onCharacter(memo->document().text(), positionOf(startIndex));
    QWidget *viewport = scrollArea()->viewport();
    if (start < memo->topPosition() || memo->rectOf(start).bottom() >= viewport->height())
        memo->scrollToPositionAtTop(start);
    if (!memo->wordWrap()) {
        const QRect rect = memo->rectOf(start);
        if (rect.left() < 0 || rect.right() >= viewport->width()) {
            QScrollBar *bar = scrollArea()->horizontalScrollBar();
            bar->setValue(bar->value() + rect.left() - viewport->width() / 2);
        }
    }
}

QString MemoAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount())
        return QString();
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = widget()->font();
    // Written as Qt's own text edits write them; the desktop's bridge turns
    // them into its own names.
    QString family = font.family();
    for (const QChar special : QStringView(u"\\:,=;\"")) {
        const QString escaped = QString(u'\\') + special;
        family.replace(special, escaped);
    }
    QStringList attributes;
    attributes << QStringLiteral("font-family:\"%1\"").arg(family);
    if (font.pointSize() > 0)
        attributes << QStringLiteral("font-size:%1pt").arg(font.pointSize());
    if (font.bold())
        attributes << QStringLiteral("font-weight:bold");
    attributes << (font.italic() ? QStringLiteral("font-style:italic") : QStringLiteral("font-style:normal"));
    attributes << QStringLiteral("color:") + rgb(widget()->palette().color(QPalette::Text));
    const QWidget *viewport = scrollArea()->viewport();
    attributes << QStringLiteral("background-color:") + rgb(viewport->palette().color(viewport->backgroundRole()));
    return attributes.join(u';') + u';';
}

// --- editing ---------------------------------------------------------------------------

void MemoAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void MemoAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void MemoAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    MemoAccess *memo = view();
    if (memo->document().readOnly())
        return;
    // An offset never falls inside a CR LF: a line break goes whole or stays.
    const qsizetype start = positionOf(std::min(startOffset, endOffset));
    const qsizetype end = positionOf(std::max(startOffset, endOffset));
    // LF, CR and CR LF alike become the memo's CR LF, as a paste does.
    const QString inserted = textbreaks::fromDesktop(text);
    if (!memo->document().replace(start, end - start, inserted, MemoDocument::Origin::User))
        return;
    memo->document().setModified(true);
    // The caret follows the new text, as it follows typing.
    memo->select(start + inserted.size(), start + inserted.size());
}

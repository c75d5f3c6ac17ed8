#include "editor/MemoEdit.h"

#include "editor/TextBreaks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace {

// Paragraphs at least this long are counted on their own layouts.
constexpr qsizetype kOwnLayoutFrom = 4096;

} // namespace

namespace memotext {
namespace {

constexpr int kOriginalProperty = QTextFormat::UserProperty + 1;

} // namespace

bool needsPlaceholder(char16_t c)
{
    return c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

QTextCharFormat placeholderFormat(char16_t original)
{
    QTextCharFormat format;
    format.setProperty(kOriginalProperty, int(original));
    return format;
}

void insert(QTextCursor &cursor, QStringView text)
{
    const QTextCharFormat plain;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!needsPlaceholder(c))
            continue;
        if (i > runStart)
            cursor.insertText(text.mid(runStart, i - runStart).toString(), plain);
        cursor.insertText(QString(QChar(kPlaceholder)), placeholderFormat(c));
        runStart = i + 1;
    }
    if (runStart < text.size())
        cursor.insertText(text.mid(runStart).toString(), plain);
}

QString blockText(const QTextBlock &block)
{
    QString text = block.text();
    if (!text.contains(QChar(kPlaceholder)))
        return text;
    const int base = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QVariant original = fragment.charFormat().property(kOriginalProperty);
        if (!original.isValid())
            continue;
        const int end = fragment.position() - base + fragment.length();
        for (int k = fragment.position() - base; k < end; ++k) {
            if (text[k] == QChar(kPlaceholder))
                text[k] = QChar(char16_t(original.toInt()));
        }
    }
    return text;
}

QString rangeText(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString raw = cursor.selectedText();
    const QChar blockBreak(QChar::ParagraphSeparator);
    if (!raw.contains(blockBreak) && !raw.contains(QChar(kPlaceholder)))
        return raw;
    QString text;
    text.reserve(raw.size() + raw.count(blockBreak));
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != blockBreak && raw[i] != QChar(kPlaceholder))
            continue;
        text.append(QStringView(raw).sliced(runStart, i - runStart));
        runStart = i + 1;
        if (raw[i] == blockBreak) {
            text.append(u"\r\n");
            continue;
        }
        // The format of the character before the cursor: this one.
        cursor.setPosition(from + int(i) + 1);
        const QVariant original = cursor.charFormat().property(kOriginalProperty);
        text.append(original.isValid() ? QChar(char16_t(original.toInt())) : raw[i]);
    }
    text.append(QStringView(raw).sliced(runStart));
    return text;
}

QString selectedText(const QTextCursor &cursor)
{
    return rangeText(cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
}

} // namespace memotext

bool MemoLayout::isCounted(const QTextBlock &block) const
{
    return block.userState() == m_stamp;
}

bool MemoLayout::count(QTextBlock block)
{
    const int before = block.lineCount();
    QString text = block.text();
    // A long paragraph keeps a layout object of its own (its weight is
    // nothing beside its text): one on screen is laid out already and
    // counts for free. A stand-in character carries a format of its own,
    // which only the block's own layout lays out the same way.
    if (text.size() >= kOwnLayoutFrom || text.contains(QChar(memotext::kPlaceholder))) {
        if (block.layout()->lineCount() == 0) {
            ensureBlockLayout(block);
            block.clearLayout();
        }
    } else {
        // Counted on a layout of our own, so that counting a text of many
        // paragraphs leaves no layout object behind in each of them.
        block.setLineCount(countLines(std::move(text), look(), m_counter));
    }
    block.setUserState(m_stamp);
    return block.lineCount() != before;
}

// As the plain-text layout lays out a block: the document's font and text
// option, at the text width less the margins.
MemoLayout::Look MemoLayout::look() const
{
    const QTextDocument *doc = document();
    Look look{doc->defaultFont(), doc->defaultTextOption(), m_view ? qreal(m_view->width()) : 0};
    if (look.lineWidth <= 0)
        look.lineWidth = qreal(INT_MAX);
    int extraMargin = 0;
    if (look.option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(look.font).horizontalAdvance(QChar(0x21B5));
    look.lineWidth -= 2 * doc->documentMargin() + extraMargin;
    return look;
}

void MemoLayout::layOut(QString text, const Look &look, QTextLayout &scratch)
{
    // Characters the document keeps as stand-ins are laid out as stand-ins.
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (memotext::needsPlaceholder(c)) {
            formats.append({int(i), 1, memotext::placeholderFormat(c)});
            text[i] = QChar(memotext::kPlaceholder);
        }
    }
    scratch.setText(text);
    scratch.setFont(look.font);
    scratch.setTextOption(look.option);
    scratch.setFormats(formats);
    scratch.beginLayout();
    for (QTextLine line = scratch.createLine(); line.isValid(); line = scratch.createLine())
        line.setLineWidth(look.lineWidth);
    scratch.endLayout();
}

int MemoLayout::countLines(QString paragraph, const Look &look, QTextLayout &scratch)
{
    layOut(std::move(paragraph), look, scratch);
    const int lines = scratch.lineCount();
    scratch.clearLayout();
    return lines;
}

int MemoLayout::lineOfOffset(QString paragraph, qsizetype offset, const Look &look, QTextLayout &scratch)
{
    layOut(std::move(paragraph), look, scratch);
    const QTextLine line = scratch.lineForTextPosition(int(offset));
    const int number = line.isValid() ? line.lineNumber() : std::max(0, scratch.lineCount() - 1);
    scratch.clearLayout();
    return number;
}

void MemoLayout::markCounted(QTextBlock block)
{
    block.setUserState(m_stamp);
}

void MemoLayout::forgetCounts()
{
    ++m_stamp;
}

void MemoLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    // A change inside one block is laid out at once; a change over several
    // leaves the blocks it touched without a layout, their counts guessed.
    // Those are marked without asking for their layouts: asking makes one,
    // and a text put in would get a layout object for every line it has.
    const QTextDocument *doc = document();
    QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + std::max(charsRemoved, charsAdded));
    if (first == last) {
        if (first.isValid() && first.layout()->lineCount() == 0)
            first.setUserState(-1);
    } else {
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            b.setUserState(-1);
            if (b == last)
                break;
        }
    }
    emit blocksInvalidated(from);
}

QTextBlock MemoEdit::topBlock() const
{
    return firstVisibleBlock();
}

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *doc = new QTextDocument(this);
    m_layout = new MemoLayout(doc);
    m_layout->setView(viewport());
    doc->setDocumentLayout(m_layout);
    setDocument(doc);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setMouseTracking(true);
    updateSelectionVisibility();
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    // Qt gives Shift+Enter a line separator inside the paragraph, and drops
    // Enter with other modifiers; here every Enter is a line break. A key
    // whose text is a separator (a keyboard layout may have one) is as well.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool separator = event->text() == QChar(QChar::LineSeparator)
                           || event->text() == QChar(QChar::ParagraphSeparator);
    const Qt::KeyboardModifiers kept = Qt::KeypadModifier | Qt::GroupSwitchModifier;
    if ((enter && (event->modifiers() & ~kept)) || separator) {
        QKeyEvent plain(event->type(), enter ? event->key() : int(Qt::Key_Return), event->modifiers() & kept,
                        QStringLiteral("\r"), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // A committed text breaks lines the memo's way too.
    const QString commit = textbreaks::fromDesktop(event->commitString());
    if (commit == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent normalised(event->preeditString(), event->attributes());
    normalised.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&normalised);
    event->setAccepted(normalised.isAccepted());
}

void MemoEdit::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void MemoEdit::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    emit mouseMoved();
}

void MemoEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    emit mouseReleased();
    if (event->button() == Qt::RightButton)
        emit contextMenuWanted(event->globalPosition().toPoint());
}

void MemoEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse-made request is answered on the button release, after the
    // release has been reported; the keyboard's menu key opens it at the caret.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    emit contextMenuWanted(viewport()->mapToGlobal(cursorRect().bottomRight()));
}

void MemoEdit::resizeEvent(QResizeEvent *event)
{
    const int before = viewport()->width();
    QPlainTextEdit::resizeEvent(event);
    if (lineWrapMode() != NoWrap && viewport()->width() != before)
        emit wrapWidthChanged();
}

void MemoEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    updateSelectionVisibility();
}

void MemoEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateSelectionVisibility();
}

void MemoEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_updatingPalette)
        updateSelectionVisibility();
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    memotext::insert(cursor, textbreaks::fromDesktop(source->text()));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData *MemoEdit::createMimeDataFromSelection() const
{
    // Qt's own would change characters (a no-break space becomes a space)
    // and add a formatted copy; the memo hands out plain text, as it stands,
    // with the desktop's breaks, as its Copy command does.
    auto *data = new QMimeData;
    data->setText(textbreaks::toDesktop(memotext::selectedText(textCursor())));
    return data;
}

bool MemoEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Files dragged from the desktop are the main window's to open: the memo
    // turns the drag down, so it goes on to the window.
    const QList<QUrl> urls = source->urls();
    if (!urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void MemoEdit::updateSelectionVisibility()
{
    // Without the focus the selection is drawn in the memo's own colours,
    // which hides it; it stays selected for the commands.
    m_updatingPalette = true;
    QPalette p = palette();
    const QPalette app = QApplication::palette(this);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        if (hasFocus()) {
            p.setColor(group, QPalette::Highlight, app.color(group, QPalette::Highlight));
            p.setColor(group, QPalette::HighlightedText, app.color(group, QPalette::HighlightedText));
        } else {
            p.setColor(group, QPalette::Highlight, p.color(group, QPalette::Base));
            p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
        }
    }
    setPalette(p);
    m_updatingPalette = false;
}

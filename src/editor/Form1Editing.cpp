// The main window's editing commands: Undo, the clipboard, navigation,
// select-all and the status line.
#include "app/BottomBar.h"
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/TextBreaks.h"

#include <QLabel>

void TForm1::mnuUndoClick()
{
    if (!bkTxt.isEmpty())
        m_memo->setText(bkTxt);
    else
        m_memo->controlUndo();
    bkTxt.clear();
}

void TForm1::mnuCutClick()
{
    m_memo->cutToClipboard();
}

void TForm1::mnuCopyClick()
{
    m_memo->copyToClipboard();
}

void TForm1::mnuPasteClick()
{
    m_memo->pasteFromClipboard();
}

void TForm1::Memo1Change()
{
    // Only the caret's line and the counts the document keeps are read: no
    // copy of the text, whatever its size.
    const EditSurface::CaretLine caret = m_memo->caretLineForStatus();
    lblGenzaiGyo->setText(statusline::compose(m_memo->characterCountWithoutBreaks(), qint64(caret.line) + 1));
    Panel1->placeRightLabel();
}

void TForm1::Memo1MouseMove()
{
    Memo1Change();
}

void TForm1::mnuSentouClick()
{
    const int a = m_memo->lineFromChar(m_memo->selStart());
    m_memo->lineScroll(-a);
    m_memo->setSelStart(0);
    Memo1Change();
    m_memo->setFocus();
}

void TForm1::mnuMatubiClick()
{
    const int a = m_memo->lineFromChar(m_memo->selStart());
    const int b = m_memo->controlLineCount();
    m_memo->lineScroll(b - a);
    const int c = m_memo->lineIndex(b - 1);
    m_memo->setSelStart(c);
    Memo1Change();
}

void TForm1::mnuSelectAllClick()
{
    if (m_memo->selLength() == m_memo->textLength())
        m_memo->setSelLength(0);
    else
        m_memo->selectAll();
}

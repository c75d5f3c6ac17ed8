// The main window's blank-line and blank-space removal commands.
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/TextTransforms.h"

void TForm1::mnKuhakuSakujyoClick()
{
    const QString text = m_memo->text();
    if (bkTxt.isEmpty())
        bkTxt = text;
    m_memo->setText(texttransforms::removeEmptyLines(text));
}

void TForm1::mnKuhakuSakujyoSentakuClick()
{
    if (bkTxt.isEmpty())
        bkTxt = m_memo->text();
    m_memo->setSelText(texttransforms::removeEmptyLinesInSelection(m_memo->selText()));
}

void TForm1::mnKuhakuSakujyoKanzenClick()
{
    bkTxt = m_memo->text();
    // Removing the four kinds one after the other and writing the text after
    // each leaves the memo as one write of the final text does; the status
    // line simply follows once instead of up to four times.
    m_memo->setText(texttransforms::removeBlanks(bkTxt));
}

void TForm1::mnKuhakuSakujyoKanzenSentakuClick()
{
    bkTxt = m_memo->text();
    m_memo->setSelText(texttransforms::removeBlanksInSelection(m_memo->selText()));
}

void TForm1::mnuKuhakuGyoutyuKuhakuZenbuSakujyoClick()
{
    // The empty-line removal, then the blank removal, as the two commands do
    // them one after the other. The second always takes the snapshot, so the
    // snapshot ends up as the text between the two steps, and the memo gets
    // the text the second leaves: the same end as writing it twice, in one write.
    const QString betweenSteps = texttransforms::removeEmptyLines(m_memo->text());
    bkTxt = betweenSteps;
    m_memo->setText(texttransforms::removeBlanks(betweenSteps));
}

void TForm1::mnuKuhakuGyoutyuKuhakuSentakuSakujyoClick()
{
    bkTxt = m_memo->text();
    m_memo->setSelText(texttransforms::removeEmptyLinesAndBlanksInSelection(m_memo->selText()));
}

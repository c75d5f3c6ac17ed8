#include "editor/UndoSnapshot.h"

#include "editor/EditSurface.h"

const QString &UndoSnapshot::take(const EditSurface &memo)
{
    m_text = memo.text();
    return m_text;
}

void UndoSnapshot::takeIfEmpty(const EditSurface &memo)
{
    if (m_text.isEmpty())
        m_text = memo.text();
}

void UndoSnapshot::hold(const QString &text)
{
    m_text = text;
}

void UndoSnapshot::holdIfEmpty(const QString &text)
{
    if (m_text.isEmpty())
        m_text = text;
}

void UndoSnapshot::restoreInto(EditSurface &memo)
{
    if (!m_text.isEmpty())
        memo.setText(m_text);
    else
        memo.controlUndo();
    clear();
}

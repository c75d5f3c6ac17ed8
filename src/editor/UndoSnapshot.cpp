#include "editor/UndoSnapshot.h"

#include "editor/EditSurface.h"

void UndoSnapshot::take(const EditSurface &memo)
{
    // A command on a read-only memo changes nothing, so it has nothing to undo.
    if (!memo.isReadOnly())
        m_text = memo.sharedText();
}

void UndoSnapshot::takeIfEmpty(const EditSurface &memo)
{
    if (m_text.isEmpty())
        take(memo);
}

void UndoSnapshot::hold(const QString &text)
{
    m_text = TextStore(text);
}

void UndoSnapshot::holdIfEmpty(const QString &text)
{
    if (m_text.isEmpty())
        hold(text);
}

void UndoSnapshot::restoreInto(EditSurface &memo)
{
    if (memo.isReadOnly())
        return;
    if (!m_text.isEmpty())
        memo.setText(m_text);
    else
        memo.controlUndo();
    clear();
}

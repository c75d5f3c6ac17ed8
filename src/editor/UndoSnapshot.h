#pragma once

#include "editor/TextStore.h"

#include <QString>

class EditSurface;

// The one-step Undo of the text commands: the memo's whole text as it was
// before a command, put back by Undo. While none is held, Undo is the
// memo's own one-step undo. The text is held as pieces shared with the
// memo's own copy, so taking it copies no characters; the text is joined
// only when Undo puts it back.
class UndoSnapshot {
public:
    // Holds the memo's text now, whatever was held before.
    void take(const EditSurface &memo);
    // Holds the memo's text only when nothing is held yet.
    void takeIfEmpty(const EditSurface &memo);
    // Holds a text the command has in hand (the same rules, no new copy).
    void hold(const QString &text);
    void holdIfEmpty(const QString &text);

    // Undo: the held text back into the memo, or the memo's own undo when
    // none is held. Nothing is held afterwards.
    void restoreInto(EditSurface &memo);

    void clear() { m_text = {}; }
    bool isEmpty() const { return m_text.isEmpty(); }
    QString text() const { return m_text.toString(); }

private:
    TextStore m_text;
};

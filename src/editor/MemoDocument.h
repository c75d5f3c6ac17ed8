#pragma once

#include "editor/TextStore.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The memo's text as it is edited: the one path every change takes, the
// modified flag, whether the memo takes changes at all, and the control's
// own one-step undo. It knows no layout and no widget: the views that show
// the text keep their own layouts of it, and the document tells each of
// them of every change before anyone else hears of it.
//
// Positions and lengths are UTF-16 units of the memo's text, in which every
// line break is CR LF; no change ever splits a CR LF.
class MemoDocument : public QObject {
    Q_OBJECT
public:
    explicit MemoDocument(QObject *parent = nullptr);
    ~MemoDocument() override;

    const TextStore &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }

    // What a change did, as a layout of the text needs to know it: at
    // `position`, `removed` units went and `inserted` came; the paragraphs
    // it touched, from `firstParagraph`, were `paragraphsRemoved` and are
    // now `paragraphsInserted` (both at least 1: the paragraph the change
    // starts in through the one it ends in).
    struct Edit {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype inserted = 0;
        qsizetype firstParagraph = 0;
        qsizetype paragraphsRemoved = 1;
        qsizetype paragraphsInserted = 1;
    };
    // A layout of the text (where its paragraphs fold at one width, say):
    // told of every change as soon as the text has taken it, before the
    // document's signals go out, so that whoever handles them reads figures
    // that are up to date.
    class Layout {
    public:
        virtual void textEdited(const Edit &edit) = 0;
        // A whole new text.
        virtual void textReplaced() = 0;

    protected:
        ~Layout() = default;
    };
    // A layout told of changes from now on, until it is removed; it must be
    // removed before it goes.
    void addLayout(Layout &layout);
    void removeLayout(Layout &layout);

    // Who made a change, which decides the control's own undo step: keys
    // that type or delete grow the open step while they follow each other;
    // any other edit of the user's (a paste, a cut, a drop, a screen
    // reader's edit) is a step of its own; a change the program makes
    // leaves no step to undo.
    enum class Origin {
        Typed,
        User,
        Program
    };

    // Replaces `length` units at `position` by `text` (CR LF breaks only).
    // False when the memo takes no changes or the change changes nothing.
    bool replace(qsizetype position, qsizetype length, const QString &text, Origin origin);
    // A whole new text: the control's own undo is emptied. Like every
    // change it sets the modified flag; a caller that writes the whole text
    // clears it afterwards.
    void setText(const TextStore &text);

    bool modified() const { return m_modified; }
    void setModified(bool modified);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- the control's own undo: one step, and a second undo reverts the first ---
    bool canUndo() const { return m_step.has_value(); }
    // Reverts the step; returns the range the step's text now takes (what
    // came back, to be selected), or nothing when there was no step.
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    std::optional<Range> undo();
    // Whether the last undo is what a redo would revert.
    bool canRedo() const { return m_step && m_step->undone; }
    // The next change of the user's begins a step of its own (the caret
    // moved between two runs of typing, say).
    void endStepRun() { m_stepOpen = false; }
    // Nothing is left to undo.
    void forgetUndo()
    {
        m_step.reset();
        m_stepOpen = false;
    }

signals:
    // After every change of the text: at `position`, `removed` units went
    // and `inserted` came.
    void contentsChanged(qsizetype position, qsizetype removed, qsizetype inserted);
    // The same for the journal: `removedCharacters` counts a line break as
    // one character, and the inserted text comes along.
    void edited(int position, int removedCharacters, const QString &inserted);
    void modifiedChanged(bool modified);

private:
    struct Step {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        bool undone = false;
    };
    void record(qsizetype position, const QString &removed, const QString &inserted, bool typed);
    void apply(qsizetype position, qsizetype length, const QString &text);

    TextStore m_text;
    std::vector<Layout *> m_layouts;
    bool m_modified = false;
    bool m_readOnly = false;
    std::optional<Step> m_step;
    bool m_stepOpen = false;   // the step may grow by the next change of the user's
};

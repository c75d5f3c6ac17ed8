#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class MemoDocument;

// What a screen reader's adaptor may ask of the memo on the screen: its
// document, the caret and the selection, where the view folds a paragraph,
// where a character is drawn, and where the view stands. The view answers
// it; the adaptor (MemoAccessible) knows the view only through it, and
// finds it on a widget with qobject_cast<MemoAccess *>.
//
// Positions are the memo's units, as everywhere in the view.
class MemoAccess {
public:
    virtual ~MemoAccess() = default;

    virtual MemoDocument &document() = 0;
    virtual const MemoDocument &document() const = 0;

    virtual qsizetype position() const = 0;
    virtual qsizetype selectionStart() const = 0;
    virtual qsizetype selectionEnd() const = 0;
    // Selects from `anchor` to `position` (the caret) and shows the caret.
    virtual void select(qsizetype anchor, qsizetype position) = 0;
    // `react` runs after each move of the caret or the selection, while
    // `context` lives.
    virtual QMetaObject::Connection onCaretMoved(QObject *context, std::function<void()> react) = 0;
    // Where the display line the caret is on starts (a caret at a fold may
    // stand at the end of the line before it).
    virtual qsizetype caretLineStart() = 0;

    // Where the display lines of a paragraph start, as offsets in it.
    virtual std::shared_ptr<const std::vector<qsizetype>> lineStarts(qsizetype paragraph) = 0;
    virtual bool wordWrap() const = 0;

    // In the viewport's coordinates.
    virtual QRect rectOf(qsizetype position) = 0;
    virtual qsizetype characterAt(QPoint point) = 0;
    virtual qsizetype topPosition() const = 0;
    virtual void scrollToPositionAtTop(qsizetype position) = 0;

protected:
    MemoAccess() = default;
    MemoAccess(const MemoAccess &) = default;
    MemoAccess &operator=(const MemoAccess &) = default;
};

Q_DECLARE_INTERFACE(MemoAccess, "io.github.velkan2018.MemoAccess")

#include "editor/MemoDocument.h"

#include <algorithm>

MemoDocument::MemoDocument(QObject *parent) : QObject(parent) {}

MemoDocument::~MemoDocument()
{
    Q_ASSERT(m_layouts.empty());
}

void MemoDocument::addLayout(Layout &layout)
{
    m_layouts.push_back(&layout);
}

void MemoDocument::removeLayout(Layout &layout)
{
    m_layouts.erase(std::remove(m_layouts.begin(), m_layouts.end(), &layout), m_layouts.end());
}

void MemoDocument::setModified(bool modified)
{
    if (std::exchange(m_modified, modified) != modified)
        emit modifiedChanged(modified);
}

void MemoDocument::apply(qsizetype position, qsizetype length, const QString &text)
{
    const qsizetype first = m_text.paragraphOf(position);
    // The journal counts a removed line break as one character.
    const qsizetype breaks = length > 0 ? m_text.paragraphOf(position + length) - first : 0;
    m_text.replace(position, length, text);
    const Edit edit{position, length, text.size(), first, breaks + 1,
                    m_text.paragraphOf(position + text.size()) - first + 1};
    // The layouts first: every handler of the signals below may read them.
    for (Layout *layout : m_layouts)
        layout->textEdited(edit);
    // Every change marks the text modified, as a text document does; who
    // writes a whole text clears the flag afterwards.
    setModified(true);
    emit contentsChanged(position, length, text.size());
    emit edited(int(position), int(length - breaks), text);
}

bool MemoDocument::replace(qsizetype position, qsizetype length, const QString &text, Origin origin)
{
    if (m_readOnly || (length == 0 && text.isEmpty()))
        return false;
    if (origin != Origin::Program) {
        record(position, this->text().mid(position, length), text, origin == Origin::Typed);
    } else {
        m_step.reset();
        m_stepOpen = false;
    }
    apply(position, length, text);
    return true;
}

void MemoDocument::record(qsizetype position, const QString &removed, const QString &inserted, bool typed)
{
    // A run of typing grows one step, and so does a run of deleting (with
    // Backspace, from its end; with Delete, from its start): the last run of
    // typing, of deletion, a cut or a paste is what Undo takes back. Anything
    // else is a step of its own, which nothing typed after it joins.
    if (typed && m_step && m_stepOpen && !m_step->undone) {
        Step &step = *m_step;
        const qsizetype stepEnd = step.position + step.inserted.size();
        if (removed.isEmpty() && position == stepEnd) {
            step.inserted += inserted;
            return;
        }
        if (inserted.isEmpty() && step.inserted.isEmpty()) {
            if (position + removed.size() == step.position) {
                step.removed.prepend(removed);
                step.position = position;
                return;
            }
            if (position == step.position) {
                step.removed += removed;
                return;
            }
        }
    }
    m_step = Step{position, removed, inserted, false};
    m_stepOpen = typed;
}

std::optional<MemoDocument::Range> MemoDocument::undo()
{
    if (!m_step || m_readOnly)
        return std::nullopt;
    Step &step = *m_step;
    apply(step.position, step.inserted.size(), step.removed);
    // Undone, the step is its own reverse: the next undo puts it back.
    std::swap(step.removed, step.inserted);
    step.undone = !step.undone;
    m_stepOpen = false;
    return Range{step.position, step.inserted.size()};
}

void MemoDocument::setText(const TextStore &text)
{
    const qsizetype removed = size();
    const qsizetype removedCharacters = removed - m_text.breakCount();
    m_step.reset();
    m_stepOpen = false;
    m_text = text;
    for (Layout *layout : m_layouts)
        layout->textReplaced();
    setModified(true);
    emit contentsChanged(0, removed, text.size());
    emit edited(0, int(removedCharacters), text.toString());
}

/*
 * A gap buffer: the text sits in one vector with an unused gap between m_gapStart and m_gapEnd.
 * replace first moves the gap to the edit's position. It then swallows the removed units by
 * pushing the gap's end forward, widens the gap if the new text does not fit, and copies that text
 * into the gap's start. pieces, toString and unitsOfCharacters read the two sides of the gap and
 * never move it.
 */
#include "journal/EditableText.h"

#include "editor/TextBreaks.h"

#include <algorithm>
#include <cstring>

void EditableText::assign(QStringView text)
{
    m_buffer.assign(text.utf16(), text.utf16() + text.size());
    // The gap starts empty at the end, so the buffer holds exactly the text.
    m_gapStart = m_gapEnd = text.size();
}

void EditableText::moveGap(qsizetype position)
{
    char16_t *data = m_buffer.data();
    if (position < m_gapStart) {
        const qsizetype count = m_gapStart - position;
        // The units between position and the gap move to the gap's far side, so the gap keeps its
        // size. Example: gap [5, 9) moved to 3 copies units 3 and 4 to 7 and 8, and the gap
        // becomes [3, 7).
        std::memmove(data + m_gapEnd - count, data + position, size_t(count) * sizeof(char16_t));
        m_gapStart -= count;
        m_gapEnd -= count;
    } else if (position > m_gapStart) {
        const qsizetype count = position - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapEnd, size_t(count) * sizeof(char16_t));
        m_gapStart += count;
        m_gapEnd += count;
    }
}

void EditableText::widenGap(qsizetype needed)
{
    if (gapSize() >= needed)
        return;
    // Grows by half the text at least, so that a long run of insertions
    // costs linear time.
    const qsizetype grow = std::max({needed - gapSize(), size() / 2, qsizetype(4096)});
    const qsizetype tail = qsizetype(m_buffer.size()) - m_gapEnd;
    m_buffer.resize(m_buffer.size() + size_t(grow));
    char16_t *data = m_buffer.data();
    // The tail after the gap moves up by grow, so the new space opens inside the gap.
    std::memmove(data + m_gapEnd + grow, data + m_gapEnd, size_t(tail) * sizeof(char16_t));
    m_gapEnd += grow;
}

void EditableText::replace(qsizetype position, qsizetype length, QStringView text)
{
    Q_ASSERT(position >= 0 && length >= 0 && position + length <= size());
    moveGap(position);
    // Removed units are dropped without copying: the gap's end passes over them.
    m_gapEnd += length;
    widenGap(text.size());
    if (!text.isEmpty())
        std::memcpy(m_buffer.data() + m_gapStart, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    m_gapStart += text.size();
}

qsizetype EditableText::unitsOfCharacters(qsizetype position, qsizetype characters) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    const auto [before, after] = pieces();
    textbreaks::CharacterSteps steps(characters);
    // A position at or past the gap reads only the after piece, offset by the before piece's size.
    if (position >= before.size())
        steps.take(after.sliced(position - before.size()));
    else if (steps.take(before.sliced(position)))
        steps.take(after);
    return steps.units();
}

std::pair<QStringView, QStringView> EditableText::pieces() const
{
    const char16_t *data = m_buffer.data();
    return {QStringView(data, m_gapStart), QStringView(data + m_gapEnd, qsizetype(m_buffer.size()) - m_gapEnd)};
}

QString EditableText::toString() const
{
    const auto [before, after] = pieces();
    QString text;
    text.reserve(before.size() + after.size());
    text.append(before);
    text.append(after);
    return text;
}

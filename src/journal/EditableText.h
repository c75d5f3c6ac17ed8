#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// A text that takes many small edits close to one another cheaply (a gap
// buffer): typing moves the gap a few units at a time instead of moving the
// whole rest of the text at every key. The journal keeps its copy of the
// memo in one and replays a journal's edits into one.
class EditableText {
public:
    EditableText() = default;
    explicit EditableText(QStringView text) { assign(text); }

    qsizetype size() const { return qsizetype(m_buffer.size()) - gapSize(); }
    char16_t at(qsizetype index) const
    {
        return m_buffer[size_t(index < m_gapStart ? index : index + gapSize())];
    }

    void assign(QStringView text);
    // Replaces `length` units at `position` by `text`; both must lie within
    // the text.
    void replace(qsizetype position, qsizetype length, QStringView text);

    // The units that `characters` characters from `position` take, a CR LF
    // counting as one character; it stops at the end of the text.
    qsizetype unitsOfCharacters(qsizetype position, qsizetype characters) const;

    // The text in two pieces, the part before the gap first; nothing is copied.
    std::pair<QStringView, QStringView> pieces() const;
    QString toString() const;

private:
    qsizetype gapSize() const { return m_gapEnd - m_gapStart; }
    void moveGap(qsizetype position);
    void widenGap(qsizetype needed);

    std::vector<char16_t> m_buffer;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};

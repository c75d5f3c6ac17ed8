#include "editor/SharedText.h"

#include <algorithm>

namespace {

// Past this many pieces the text is joined into one buffer again, so that
// finding a position stays quick; an insertion this long gets a buffer of
// its own instead of growing the append buffer.
constexpr size_t kMostPieces = 4096;
constexpr qsizetype kOwnBufferFrom = 64 * 1024;

} // namespace

SharedText::SharedText(const QString &text) : SharedText(text, text.size()) {}

SharedText::SharedText(const QString &text, qsizetype length) : m_size(length)
{
    Q_ASSERT(length >= 0 && length <= text.size());
    if (length > 0)
        m_pieces.push_back({std::make_shared<const QString>(text), 0, length});
}

std::pair<size_t, qsizetype> SharedText::locate(qsizetype position) const
{
    qsizetype pieceStart = 0;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const qsizetype length = m_pieces[i].length;
        if (position < pieceStart + length)
            return {i, position - pieceStart};
        pieceStart += length;
    }
    return {m_pieces.size(), 0};
}

SharedText::Piece SharedText::appended(QStringView text, const QString *whole)
{
    if (text.size() >= kOwnBufferFrom)
        return {std::make_shared<const QString>(whole ? *whole : text.toString()), 0, text.size()};
    if (!m_appendBuffer)
        m_appendBuffer = std::make_shared<QString>();
    const qsizetype start = m_appendBuffer->size();
    m_appendBuffer->append(text);
    return {m_appendBuffer, start, text.size()};
}

void SharedText::replace(qsizetype position, qsizetype length, QStringView text)
{
    replaceWith(position, length, text, nullptr);
}

void SharedText::replace(qsizetype position, qsizetype length, const QString &text)
{
    replaceWith(position, length, text, &text);
}

// `whole`, when given, is the string `text` views, shared when it is long.
void SharedText::replaceWith(qsizetype position, qsizetype length, QStringView text, const QString *whole)
{
    Q_ASSERT(position >= 0 && length >= 0 && position + length <= m_size);
    if (length == 0 && text.isEmpty())
        return;
    auto [first, offset] = locate(position);

    // Typing on behind what was typed last: the piece grows.
    if (length == 0 && text.size() < kOwnBufferFrom && m_appendBuffer) {
        const bool atPieceEnd = offset == 0 && first > 0;
        Piece *before = atPieceEnd ? &m_pieces[first - 1] : nullptr;
        if (before && before->buffer == m_appendBuffer
            && before->start + before->length == m_appendBuffer->size()) {
            m_appendBuffer->append(text);
            before->length += text.size();
            m_size += text.size();
            return;
        }
    }

    // The pieces from `first` up to the one holding the removal's end are
    // replaced by: the head of the first, the new text, the tail of the last.
    std::vector<Piece> middle;
    if (first < m_pieces.size() && offset > 0)
        middle.push_back({m_pieces[first].buffer, m_pieces[first].start, offset});
    if (!text.isEmpty())
        middle.push_back(appended(text, whole));
    size_t last = first;
    qsizetype remaining = offset + length;   // units to skip from the start of pieces[first]
    while (last < m_pieces.size() && remaining >= m_pieces[last].length) {
        remaining -= m_pieces[last].length;
        ++last;
    }
    if (last < m_pieces.size() && (remaining > 0 || last == first)) {
        const Piece &tail = m_pieces[last];
        middle.push_back({tail.buffer, tail.start + remaining, tail.length - remaining});
        ++last;
    }
    const auto from = m_pieces.begin() + qsizetype(first);
    m_pieces.erase(from, m_pieces.begin() + qsizetype(std::min(last, m_pieces.size())));
    m_pieces.insert(m_pieces.begin() + qsizetype(first), middle.begin(), middle.end());
    m_size += text.size() - length;
    if (m_pieces.size() > kMostPieces)
        (void)toString();
}

qsizetype SharedText::unitsOfCharacters(qsizetype position, qsizetype characters) const
{
    auto [index, offset] = locate(position);
    qsizetype units = 0;
    bool afterCr = false;
    for (; index < m_pieces.size() && characters >= 0; ++index, offset = 0) {
        const QStringView piece = m_pieces[index].view();
        for (qsizetype i = offset; i < piece.size(); ++i) {
            const char16_t c = piece[i].unicode();
            if (afterCr && c == u'\n') {
                // The LF of a CR LF belongs to the character the CR began.
                afterCr = false;
                ++units;
                continue;
            }
            if (characters == 0)
                return units;
            --characters;
            afterCr = c == u'\r';
            ++units;
        }
    }
    return units;
}

QString SharedText::toString() const
{
    if (m_pieces.empty())
        return {};
    const Piece &only = m_pieces.front();
    if (m_pieces.size() == 1 && only.start == 0 && only.length == only.buffer->size())
        return *only.buffer;
    QString joined;
    joined.reserve(m_size);
    for (const Piece &piece : m_pieces)
        joined.append(piece.view());
    m_pieces.assign(1, Piece{std::make_shared<const QString>(joined), 0, joined.size()});
    return joined;
}

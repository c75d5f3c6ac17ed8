#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// A text kept as pieces of buffers that never change once written, so that
// a copy costs the list of pieces, not the characters: the memo's copy of
// its own text, and the Undo snapshot taken from it, share every character.
// A small edit splits a piece; typed text goes to an append buffer, and
// text typed in one run stays one piece.
class SharedText {
public:
    SharedText() = default;
    // Shares the string, or its first `length` units (nothing is copied).
    explicit SharedText(const QString &text);
    SharedText(const QString &text, qsizetype length);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Replaces `length` units at `position` by `text`; both must lie within.
    void replace(qsizetype position, qsizetype length, QStringView text);
    // The same; a long text is shared with the string, not copied.
    void replace(qsizetype position, qsizetype length, const QString &text);

    // The units that `characters` characters from `position` take, a CR LF
    // counting as one character; it stops at the end of the text.
    qsizetype unitsOfCharacters(qsizetype position, qsizetype characters) const;

    // The whole text. A text of many pieces is joined once and then held as
    // that one piece; a text of one whole buffer is handed out as it is.
    QString toString() const;

    // Hands each piece to `take` in order, nothing copied, while it returns
    // true; returns whether every piece was taken.
    template <typename Take>
    bool forEachPiece(Take &&take) const
    {
        for (const Piece &piece : m_pieces) {
            if (!take(piece.view()))
                return false;
        }
        return true;
    }

private:
    struct Piece {
        std::shared_ptr<const QString> buffer;
        qsizetype start = 0;
        qsizetype length = 0;
        QStringView view() const { return QStringView(*buffer).sliced(start, length); }
    };
    // The index of the piece holding `position` and the position's offset in
    // it; a position at the end is the end of the last piece.
    std::pair<size_t, qsizetype> locate(qsizetype position) const;
    void replaceWith(qsizetype position, qsizetype length, QStringView text, const QString *whole);
    Piece appended(QStringView text, const QString *whole);

    mutable std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
    // Typed and inserted text is appended here; pieces hold what was written,
    // the buffer only grows behind them. Shared with copies, appended to only
    // by the text that made it.
    std::shared_ptr<QString> m_appendBuffer;
};

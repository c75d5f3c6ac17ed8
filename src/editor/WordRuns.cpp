#include "editor/WordRuns.h"

#include <QChar>

namespace wordruns {
namespace {

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    if (c.isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 1], c);
    return c.unicode();
}

// A mark or joiner belongs to the character before it.
bool joinsPrevious(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)
           || (c >= 0xE0100 && c <= 0xE01EF);
}

// The kind of the character at `at`; a mark takes the kind of what it marks.
Kind kindAt(QStringView text, qsizetype at)
{
    while (at > 0 && (text[at].isLowSurrogate() || joinsPrevious(codePointAt(text, at))))
        --at;
    return kindOf(codePointAt(text, at));
}

} // namespace

Kind kindOf(char32_t c)
{
    if (c == u'\r' || c == u'\n')
        return Kind::LineBreak;
    if (c == u'\t' || QChar::isSpace(c))
        return Kind::Blank;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005 || c == 0x3006 || c == 0x3007)
        return Kind::Kanji;
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
        return Kind::Hiragana;
    if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF))
        return Kind::Katakana;
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return Kind::FullWidthAlphanumeric;
    if ((c >= 0xFF66 && c <= 0xFF9F))
        return Kind::HalfWidthKatakana;
    if (c == u'_' || QChar::isLetterOrNumber(c))
        return Kind::Alphanumeric;
    return Kind::Punctuation;
}

Run runAt(QStringView paragraph, qsizetype at)
{
    const qsizetype size = paragraph.size();
    if (size == 0)
        return {0, 0};
    if (at >= size)
        at = size - 1;
    const Kind kind = kindAt(paragraph, at);
    qsizetype start = at;
    while (start > 0 && kindAt(paragraph, start - 1) == kind)
        --start;
    qsizetype end = at + 1;
    while (end < size && kindAt(paragraph, end) == kind)
        ++end;
    return {start, end};
}

qsizetype nextWordStart(QStringView paragraph, qsizetype at)
{
    const qsizetype size = paragraph.size();
    if (at >= size)
        return size;
    qsizetype next = runAt(paragraph, at).end;
    if (kindAt(paragraph, at) != Kind::Blank) {
        while (next < size && kindAt(paragraph, next) == Kind::Blank)
            ++next;
    }
    return next;
}

qsizetype previousWordStart(QStringView paragraph, qsizetype at)
{
    while (at > 0 && kindAt(paragraph, at - 1) == Kind::Blank)
        --at;
    if (at == 0)
        return 0;
    return runAt(paragraph, at - 1).start;
}

} // namespace wordruns

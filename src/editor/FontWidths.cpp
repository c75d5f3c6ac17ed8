/*
 * Measures each character as the memo draws it, giving zero for non-spacing marks, enclosing marks
 * and format characters, and turns a line into its drawn text with line and paragraph separators
 * shown as spaces.
 */
#include "editor/FontWidths.h"

#include <algorithm>

FontWidths::FontWidths(const QFont &font) : m_metrics(font) {}

qreal FontWidths::measure(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    // The range check keeps a code point above U+FFFF from being narrowed to char16_t, where it
    // could match a separator; the separators themselves are measured as a space, as they are
    // drawn.
    if (c < 0x10000 && memotext::drawnAsSpace(char16_t(c)))
        c = u' ';
    return m_metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
}

namespace memotext {

QString drawn(QStringView text)
{
    QString out = text.toString();
    std::replace_if(
        out.begin(), out.end(), [](QChar c) { return drawnAsSpace(c.unicode()); }, QChar(u' '));
    return out;
}

}   // namespace memotext

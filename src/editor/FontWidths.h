#pragma once

#include "editor/LineWrap.h"

#include <QFont>
#include <QFontMetricsF>

// The width of each character as the memo draws it in a font: its advance
// measured once (a character the font lacks is measured in the font Qt
// falls back to), and nothing for a combining mark, a joiner or another
// character of no width of its own. Made on the thread that uses it.
class FontWidths : public linewrap::CharacterWidths {
public:
    explicit FontWidths(const QFont &font);

protected:
    qreal measure(char32_t c) override;

private:
    QFontMetricsF m_metrics;
};

namespace memotext {

// Qt's text layout ends a line at a line or paragraph separator (U+2028,
// U+2029); the memo keeps them as characters of the line and draws a
// space in their place.
inline bool drawnAsSpace(char16_t c)
{
    return c == 0x2028 || c == 0x2029;
}

// The text of a line as it is drawn.
QString drawn(QStringView text);

}   // namespace memotext

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;
class QWidget;

namespace memolook {

// The colour a colour value is drawn in now: its RGB, or for a desktop
// colour what the palette gives that screen element.
QColor resolve(quint32 value, const QPalette &palette);
QColor resolve(quint32 value);
quint32 fromColor(const QColor &color);

}   // namespace memolook

// The memo's font and colours, kept in the form the settings file names
// them and shown through the memo's font and palette: colours as colour
// values, so that a desktop colour stays one until a dialog turns it into
// plain RGB; the font's pitch number; its size in points, which may be 0 or
// below while Qt is given its smallest size.
class MemoLook {
public:
    explicit MemoLook(QWidget &memo) : m_memo(memo) {}

    quint32 color() const { return m_color; }
    quint32 fontColor() const { return m_fontColor; }
    int fontPitch() const { return m_fontPitch; }
    qint32 fontSize() const { return m_fontSize; }
    QString fontName() const;
    // The style as the sum of 1 bold, 2 italic, 4 underline, 8 strike-out.
    int fontStyle() const;

    // The background (the palette's Base) and the text colour (Text).
    void setColor(quint32 value);
    void setFontColor(quint32 value);
    void setFontName(const QString &name);
    void setFontStyle(int bits);
    // A weight between the two (light, semibold, ...) is kept for this run.
    void setFontWeight(QFont::Weight weight);
    // 0 default, 1 variable, 2 fixed; other numbers are kept and draw as default.
    void setFontPitch(int pitch);
    // Any size is kept; Qt draws sizes below one point at one point.
    void setFontSize(qint32 points);

private:
    QWidget &m_memo;
    quint32 m_color = 0xFF000005;       // clWindow
    quint32 m_fontColor = 0xFF000008;   // clWindowText
    int m_fontPitch = 0;
    qint32 m_fontSize = 12;
};

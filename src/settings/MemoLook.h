#pragma once

#include <QColor>
#include <QString>

class QPalette;
class TForm1;

// The memo's font and colours, kept in the form the settings file names
// them (TForm1::memoLook) and shown through the memo's font and palette.
namespace memolook {

// The colour a colour value is drawn in now: its RGB, or for a desktop
// colour what the palette gives that screen element.
QColor resolve(quint32 value, const QPalette &palette);
QColor resolve(quint32 value);
quint32 fromColor(const QColor &color);

// The background (the palette's Base) and the text colour (Text).
void setColor(TForm1 &form, quint32 value);
void setFontColor(TForm1 &form, quint32 value);

void setFontName(TForm1 &form, const QString &name);

// The style as the sum of 1 bold, 2 italic, 4 underline, 8 strike-out.
int fontStyle(const TForm1 &form);
void setFontStyle(TForm1 &form, int bits);

// 0 default, 1 variable, 2 fixed; other numbers are kept and draw as default.
void setFontPitch(TForm1 &form, int pitch);

// Any size is kept; Qt draws sizes below one point at one point.
void setFontSize(TForm1 &form, qint32 points);

} // namespace memolook

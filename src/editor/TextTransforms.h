#pragma once

#include "editor/TextBreaks.h"

#include <QString>
#include <QStringView>

// The text commands' transformations of plain strings: prefixes behind line
// breaks and the removal of empty lines and blanks. Line breaks are CR LF;
// a lone CR or LF is an ordinary character here.
//
// Every replacement is literal and case-sensitive: searched from the start,
// each match replaced, the search going on right behind the match, so
// matches never overlap and inserted text is never searched again. A text
// that a step leaves unchanged comes back shared, without a copy.
namespace texttransforms {

inline constexpr QStringView kBreak = textbreaks::kCrLf;
inline constexpr QStringView kEmptyLine = textbreaks::kEmptyLine;
inline constexpr QStringView kDoubleSpace = u"  ";
inline constexpr QStringView kSpace = u" ";
inline constexpr QStringView kIdeographicSpace = u"\u3000";
inline constexpr QStringView kTab = u"\t";

QString replaceAll(const QString &text, QStringView pattern, QStringView replacement);
QString removeAll(const QString &text, QStringView pattern);

// Every CR LF followed by the prefix; a text without a break stays as it is.
QString prefixAfterBreaks(const QString &text, QStringView prefix);

// One collapse pass: every CR LF CR LF becomes CR LF, so a run of k line
// breaks becomes k/2 rounded up.
QString collapsePass(const QString &text);

// What collapse passes repeated until none changes anything leave: every
// run of line breaks down to one. Made in one scan.
QString collapseFully(const QString &text);

// Empty lines out of the whole text: tabs removed first (so a line of tabs
// is empty), runs of breaks collapsed, then one break dropped from the end
// and one from the start. Lines holding spaces stay.
QString removeEmptyLines(const QString &text);

// Empty lines out of a selection: collapsed until nothing changes; tabs
// stay, and so do a break at either end.
QString removeEmptyLinesInSelection(const QString &text);

// Blanks out of the whole text: what removing double spaces, spaces,
// ideographic spaces and tabs, in that order, leaves. Line breaks stay.
QString removeBlanks(const QString &text);

// Blanks out of a selection: passes of the four removals, one more pass
// while the tab removal of the last pass changed something.
QString removeBlanksInSelection(QString text);

// Empty lines and blanks out of a selection: passes of one collapse pass and
// the removal of double spaces, spaces and ideographic spaces (tabs stay);
// one more pass while the ideographic-space removal of the last pass changed
// something. So a selection with an ideographic space gets two collapse
// passes, one without gets one.
QString removeEmptyLinesAndBlanksInSelection(QString text);

}   // namespace texttransforms

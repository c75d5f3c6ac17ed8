#pragma once

#include "editor/LineRange.h"
#include "editor/UndoSnapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QStringView>

#include <functional>

class EditSurface;
class QWidget;

// A pair of brackets put around the selection.
struct BracketPair {
    QStringView opening;
    QStringView closing;
};

namespace brackets {
inline constexpr BracketPair kLenticular{u"\u3010", u"\u3011"};             // 【】
inline constexpr BracketPair kCorner{u"\u300C", u"\u300D"};                 // 「」
inline constexpr BracketPair kWhiteCorner{u"\u300E", u"\u300F"};            // 『』
inline constexpr BracketPair kSquare{u"[", u"]"};                           // ASCII from both menus
inline constexpr BracketPair kFullwidthAngle{u"\uFF1C", u"\uFF1E"};         // ＜＞
inline constexpr BracketPair kFullwidthParenthesis{u"\uFF08", u"\uFF09"};   // （）, whatever a caption shows
}   // namespace brackets

// The marks put in front of lines.
namespace lineprefixes {
inline constexpr QStringView kIndent = u"  ";                  // two U+0020
inline constexpr QStringView kQuote = u">";                    // the ASCII mark, not U+FF1E
inline constexpr QStringView kDoubleCircle = u"\u25CE";        // ◎
inline constexpr QStringView kBlackCircle = u"\u25CF";         // ●
inline constexpr QStringView kBlackDiamond = u"\u25C6";        // ◆
inline constexpr QStringView kBlackSquare = u"\u25A0";         // ■
inline constexpr QStringView kMiddleDot = u"\u30FB";           // ・
inline constexpr QStringView kIndentedDot = u"\u3000\u30FB";   // ideographic space, ・
inline constexpr QStringView kIndentedBar = u"\u3000\u2015";   // ideographic space, ―
}   // namespace lineprefixes

// Which lines a removal works on: the whole memo, or the selection.
enum class Scope {
    AllLines,
    Selection
};

// The commands that work on the memo's text through the edit surface:
// Undo and the clipboard, moving to the start and the end, line prefixes,
// blank removal and the insertions at the caret. Every command that changes
// the text takes the Undo snapshot first, by its own rule. On a read-only
// memo (a file is loading) they change nothing, the snapshot included.
class TextCommands : public QObject {
    Q_OBJECT
public:
    // `window` is the window whose face measures the separator line.
    TextCommands(EditSurface &memo, QWidget &window, QObject *parent = nullptr);

    UndoSnapshot &undoSnapshot() { return m_snapshot; }
    LineRange selectedLines();

    // --- editing ---
    void undo();
    void cut();
    void copy();
    void paste();
    // Selects everything, or nothing when everything is selected.
    void toggleSelectAll();
    void goToStart();
    void goToEnd();

    // --- line prefixes ---
    // Notes the control lines the selection runs over, as the user left it.
    void noteSelectedLines();
    void setSelectedLines(LineRange lines);
    void prefixSelectedLines(QStringView prefix);
    void prefixAllLines(QStringView prefix);
    // Ends the prefix runs under way after their current slice (the window
    // is closing).
    void stopRuns();

    // --- blank removal ---
    void removeEmptyLines(Scope scope);
    void removeBlanks(Scope scope);
    void removeEmptyLinesAndBlanks(Scope scope);

    // --- insertions at the caret ---
    void encloseSelection(BracketPair pair);
    void insertLineBreaks(int count);
    void deleteSelection();
    void insertDate();
    void insertTime();
    void insertDateTime();
    void insertSeparatorLine();
    // Puts the text and a line break in place of the selection.
    void insertLine(const QString &text);

    // The clock and the regional settings the date and time stamps read;
    // tests fix them. A locale from QLocale::system() asks the system's
    // settings as they stand each time a stamp is made.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    const QLocale &locale() const { return m_locale; }

signals:
    // The caret moved where the status line does not see it by itself.
    void statusOutdated();

private:
    void replaceSelection(const QString &text);

    EditSurface &m_memo;
    QWidget &m_window;
    UndoSnapshot m_snapshot;
    // The range; a line still to be counted comes from its function.
    LineRange m_selectedLines;
    std::function<int()> m_firstSelectedLine;
    std::function<int()> m_lastSelectedLine;
    int m_stopRequests = 0;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QLocale m_locale = QLocale::system();
};

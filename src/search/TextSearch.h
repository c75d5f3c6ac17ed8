#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Find and replace on plain text: exact matching, code unit for code unit
// (case counts, CR LF is two characters), always from the start of the text.
namespace search {

// The first position at or after `from` where `pattern` stands in `text`;
// -1 when there is none. An empty pattern stands nowhere.
qsizetype firstOccurrence(QStringView text, QStringView pattern, qsizetype from = 0);

// Find Next's walk over the search snapshot. Each call finds the first
// occurrence whose position has not been found before, so the occurrences
// come one after another from the start of the snapshot, overlapping ones
// included, each once. The found positions are kept beside the snapshot: the
// snapshot itself is never changed.
class FindWalk {
public:
    // A new snapshot: nothing found yet.
    void restart();
    // The position of the next occurrence of `pattern` in `snapshot`, now
    // marked as found; -1 when none is left.
    qsizetype next(QStringView snapshot, QStringView pattern);

private:
    std::vector<bool> m_found;
    // Every occurrence of m_pattern before m_resume has been found already.
    QString m_pattern;
    qsizetype m_resume = 0;
};

struct ReplaceAllLimits {
    // Replacements allowed beyond one per character of the original text:
    // only a replacement that keeps re-forming the find text gets that far.
    qsizetype extraCycles = qsizetype(1) << 20;
    // The longest text the result may grow to.
    qsizetype maxLength = qsizetype(1) << 28;
};

struct ReplaceAllResult {
    enum class End {
        Done,      // the find text occurs nowhere in `text` (or, with a replacement
                   // that holds the find text, the one pass is complete)
        Capped,    // stopped after the allowed number of replacements
        TooLong,   // the result would outgrow the limit; `text` is empty
        Stopped,   // the progress callback asked to stop
    };
    // The text after `count` cycles.
    QString text;
    qsizetype count = 0;
    // `text` and the original agree before changedFrom, and the original's
    // tail from changedTo on is `text`'s tail.
    qsizetype changedFrom = 0;
    qsizetype changedTo = 0;
    // Where in `text` the last replacement ends.
    qsizetype caret = 0;
    End end = End::Done;

    // The new text of the changed span [changedFrom, changedTo) of the original.
    QString changedSpan(qsizetype originalLength) const;
    // The same, taken out of `text` without copying it.
    QString takeChangedSpan(qsizetype originalLength);
};

// Replace All. Each cycle replaces the first occurrence in the whole text,
// until none is left, so an occurrence that a replacement forms with its
// neighbours is replaced too. The cycles are not run one by one: a new
// occurrence can only form around the last replacement, so the text is
// walked once, stepping back over at most the find text's length after each
// replacement. When the replacement holds the find text, the cycle could
// never end: then one left-to-right pass replaces every occurrence and never
// searches inside the text it inserted.
// `progress` is called now and then during long work; false stops it.
ReplaceAllResult replaceAll(QStringView text, QStringView find, QStringView replacement,
                            const std::function<bool()> &progress = {}, ReplaceAllLimits limits = {});

}   // namespace search

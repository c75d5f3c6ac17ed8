#include "search/TextSearch.h"

#include <algorithm>

namespace search {

qsizetype firstOccurrence(QStringView text, QStringView pattern, qsizetype from)
{
    const qsizetype last = text.size() - pattern.size();
    if (pattern.isEmpty() || from < 0 || from > last)
        return -1;
    // A vectorised scan for the first character, then a compare: several
    // times faster than QStringView::indexOf on the short find texts of a memo.
    const QChar anchor = pattern.front();
    const QStringView rest = pattern.sliced(1);
    for (qsizetype p = text.indexOf(anchor, from); p >= 0 && p <= last; p = text.indexOf(anchor, p + 1)) {
        if (text.sliced(p + 1, rest.size()) == rest)
            return p;
    }
    return -1;
}

// --- Find Next -------------------------------------------------------------

void FindWalk::restart()
{
    m_found.clear();
    m_pattern.clear();
    m_resume = 0;
}

qsizetype FindWalk::next(QStringView snapshot, QStringView pattern)
{
    if (pattern.isEmpty())
        return -1;
    if (m_found.size() != size_t(snapshot.size()))
        m_found.assign(size_t(snapshot.size()), false);
    qsizetype from = pattern == m_pattern ? m_resume : 0;
    qsizetype p = firstOccurrence(snapshot, pattern, from);
    while (p >= 0 && m_found[size_t(p)])
        p = firstOccurrence(snapshot, pattern, p + 1);
    m_pattern = pattern.toString();
    if (p < 0) {
        m_resume = snapshot.size();
        return -1;
    }
    m_found[size_t(p)] = true;
    m_resume = p + 1;
    return p;
}

// --- Replace All -----------------------------------------------------------

QString ReplaceAllResult::changedSpan(qsizetype originalLength) const
{
    const qsizetype tail = originalLength - changedTo;
    return text.mid(changedFrom, text.size() - tail - changedFrom);
}

QString ReplaceAllResult::takeChangedSpan(qsizetype originalLength)
{
    QString span = std::move(text);
    span.truncate(span.size() - (originalLength - changedTo));
    span.remove(0, changedFrom);   // moves the start, not the characters
    return span;
}

namespace {

// The Knuth-Morris-Pratt automaton of the find text. Its state is the length
// of the longest end of the text read so far that begins the find text.
class Matcher {
public:
    explicit Matcher(QStringView pattern) : m_pattern(pattern), m_border(size_t(pattern.size()), 0)
    {
        qsizetype k = 0;
        for (qsizetype j = 1; j < pattern.size(); ++j) {
            while (k > 0 && pattern[j] != pattern[k])
                k = m_border[size_t(k - 1)];
            if (pattern[j] == pattern[k])
                ++k;
            m_border[size_t(j)] = k;
        }
    }

    QStringView pattern() const { return m_pattern; }
    qsizetype length() const { return m_pattern.size(); }

    // The state after reading c in state q (q < length()).
    qsizetype step(qsizetype q, QChar c) const
    {
        while (q > 0 && m_pattern[q] != c)
            q = m_border[size_t(q - 1)];
        return m_pattern[q] == c ? q + 1 : 0;
    }

    // The state after reading `text`, which holds no occurrence. Only its
    // last length() - 1 characters can begin an occurrence.
    qsizetype stateAfter(QStringView text) const
    {
        qsizetype q = 0;
        for (QChar c : text.last(std::min(text.size(), length() - 1)))
            q = step(q, c);
        return q;
    }

private:
    QStringView m_pattern;
    std::vector<qsizetype> m_border;
};

constexpr unsigned kProgressEvery = 1u << 16;

// One Replace All over a text that holds the find text at `first`.
//
// `out` is the text built so far; in the cycle it holds no occurrence. The
// text still to read is the unread rest of the replacements in `pending`
// (the latest, read first, at the back), then the text from `next` on.
// Together they always make the text as it stands after `count` cycles.
class ReplaceAllRun {
public:
    ReplaceAllRun(QStringView text, QStringView find, QStringView replacement, qsizetype first,
                  ReplaceAllLimits limits)
        : m_text(text), m_replacement(replacement), m_matcher(find), m_first(first), m_limits(limits),
          // Where the replacement holds the find text the cycle never ends: one pass.
          m_cascade(!replacement.contains(find)), m_maxCycles(text.size() + limits.extraCycles)
    {
        m_out.reserve(text.size());
        m_result.changedFrom = text.size();
    }

    ReplaceAllResult run(const std::function<bool()> &progress)
    {
        using End = ReplaceAllResult::End;
        for (unsigned ticks = 1;; ++ticks) {
            if (ticks % kProgressEvery == 0 && progress && !progress())
                return finish(End::Stopped);
            if (tooLong())
                return tooLongResult();
            if (!readOn())
                break;
            if (m_state == m_matcher.length()) {
                replaceLast();
                if (m_result.count >= m_maxCycles)
                    return finish(End::Capped);
            }
        }
        return tooLong() ? tooLongResult() : finish(End::Done);
    }

private:
    // Reads a character of the latest replacement, or of the text, or where
    // nothing read so far can begin an occurrence, up to the end of the
    // next occurrence at once. False once everything is read.
    bool readOn()
    {
        if (!m_pending.empty()) {
            readFromReplacement();
            return true;
        }
        if (m_next >= m_text.size())
            return false;
        if (m_state == 0)
            return jumpToNextOccurrence();
        read(m_text[m_next++]);
        return true;
    }

    void read(QChar c)
    {
        m_out.append(c);
        m_state = m_matcher.step(m_state, c);
    }

    void readFromReplacement()
    {
        const QChar c = m_replacement[m_pending.back()];
        if (++m_pending.back() == m_replacement.size())
            m_pending.pop_back();
        read(c);
    }

    // False, with the rest of the text read, when no occurrence is left.
    bool jumpToNextOccurrence()
    {
        const qsizetype length = m_matcher.length();
        const qsizetype at = m_next == 0 ? m_first : firstOccurrence(m_text, m_matcher.pattern(), m_next);
        if (at < 0) {
            m_out.append(m_text.mid(m_next));
            m_next = m_text.size();
            return false;
        }
        m_out.append(m_text.mid(m_next, at + length - m_next));
        m_next = at + length;
        m_state = length;
        return true;
    }

    // `out` ends with an occurrence: it is replaced.
    void replaceLast()
    {
        m_out.chop(m_matcher.length());
        ++m_result.count;
        m_result.changedFrom = std::min(m_result.changedFrom, m_out.size());
        m_result.changedTo = m_next;
        if (m_cascade) {
            // The replacement is read next: an occurrence it forms with what
            // stands before it is replaced in turn.
            m_result.caret = m_out.size() + m_replacement.size();
            m_state = m_matcher.stateAfter(m_out);
            if (!m_replacement.isEmpty())
                m_pending.push_back(0);
        } else {
            m_out.append(m_replacement);
            m_result.caret = m_out.size();
            m_state = 0;
        }
    }

    bool tooLong() const { return m_out.size() > m_limits.maxLength; }

    ReplaceAllResult tooLongResult()
    {
        m_result.text.clear();
        m_result.end = ReplaceAllResult::End::TooLong;
        return std::move(m_result);
    }

    // What is left to read goes after `out` as it stands.
    ReplaceAllResult finish(ReplaceAllResult::End end)
    {
        for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
            m_out.append(m_replacement.mid(*it));
        m_out.append(m_text.mid(m_next));
        m_result.text = std::move(m_out);
        m_result.end = end;
        return std::move(m_result);
    }

    const QStringView m_text;
    const QStringView m_replacement;
    const Matcher m_matcher;
    const qsizetype m_first;
    const ReplaceAllLimits m_limits;
    const bool m_cascade;
    const qsizetype m_maxCycles;
    QString m_out;
    std::vector<qsizetype> m_pending;   // read offsets into the replacement
    qsizetype m_next = 0;               // the next unread position of the text
    qsizetype m_state = 0;              // the matcher's, after `out`
    ReplaceAllResult m_result;
};

}   // namespace

ReplaceAllResult replaceAll(QStringView text, QStringView find, QStringView replacement,
                            const std::function<bool()> &progress, ReplaceAllLimits limits)
{
    const qsizetype first = firstOccurrence(text, find);
    if (first < 0) {
        ReplaceAllResult unchanged;
        unchanged.text = text.toString();
        unchanged.changedFrom = unchanged.changedTo = text.size();
        return unchanged;
    }
    return ReplaceAllRun(text, find, replacement, first, limits).run(progress);
}

}   // namespace search

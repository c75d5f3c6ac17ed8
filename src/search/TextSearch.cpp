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

} // namespace

ReplaceAllResult replaceAll(QStringView text, QStringView find, QStringView replacement,
                            const std::function<bool()> &progress, ReplaceAllLimits limits)
{
    using End = ReplaceAllResult::End;
    ReplaceAllResult result;
    const qsizetype n = text.size();
    const qsizetype first = firstOccurrence(text, find);
    if (first < 0) {
        result.text = text.toString();
        result.changedFrom = result.changedTo = n;
        return result;
    }

    const Matcher matcher(find);
    const qsizetype m = find.size();
    // Where the replacement holds the find text the cycle never ends: one pass.
    const bool cascade = !replacement.contains(find);
    const qsizetype maxCycles = n + limits.extraCycles;

    // `out` is the text built so far; in the cycle it holds no occurrence.
    // The text still to read is the unread rest of the replacements in
    // `pending` (the latest, read first, at the back), then text[i...].
    // Together they always make the text as it stands after `count` cycles.
    QString out;
    out.reserve(n);
    std::vector<qsizetype> pending;   // read offsets into the replacement
    qsizetype i = 0;
    qsizetype q = 0;
    result.changedFrom = n;
    unsigned ticks = 0;

    const auto finish = [&](End end) {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            out.append(replacement.mid(*it));
        out.append(text.mid(i));
        result.text = std::move(out);
        result.end = end;
        return result;
    };

    // `out` ends with an occurrence: replace it.
    const auto replaceLast = [&] {
        out.chop(m);
        ++result.count;
        result.changedFrom = std::min(result.changedFrom, out.size());
        result.changedTo = i;
        if (cascade) {
            result.caret = out.size() + replacement.size();
            q = matcher.stateAfter(out);
            if (!replacement.isEmpty())
                pending.push_back(0);
        } else {
            out.append(replacement);
            result.caret = out.size();
            q = 0;
        }
    };

    for (;;) {
        if (++ticks % kProgressEvery == 0 && progress && !progress())
            return finish(End::Stopped);
        if (out.size() > limits.maxLength) {
            result.text.clear();
            result.end = End::TooLong;
            return result;
        }
        if (!pending.empty()) {
            const QChar c = replacement[pending.back()];
            if (++pending.back() == replacement.size())
                pending.pop_back();
            out.append(c);
            q = matcher.step(q, c);
        } else if (i >= n) {
            break;
        } else if (q == 0) {
            // Nothing read so far can begin an occurrence: jump to the next one.
            const qsizetype p = i == 0 ? first : firstOccurrence(text, find, i);
            if (p < 0) {
                out.append(text.mid(i));
                i = n;
                break;
            }
            out.append(text.mid(i, p + m - i));
            i = p + m;
            q = m;
        } else {
            const QChar c = text[i++];
            out.append(c);
            q = matcher.step(q, c);
        }
        if (q == m) {
            replaceLast();
            if (result.count >= maxCycles)
                return finish(End::Capped);
        }
    }
    if (out.size() > limits.maxLength) {
        result.text.clear();
        result.end = End::TooLong;
        return result;
    }
    return finish(End::Done);
}

} // namespace search

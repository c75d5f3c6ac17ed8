#include "editor/TextTransforms.h"

#include <algorithm>

namespace texttransforms {

namespace {

// Every character found in `chars` (a few) removed, in one scan and one allocation.
QString removeChars(const QString &text, QStringView chars)
{
    const auto removed = [chars](QChar c) {
        for (QChar r : chars) {
            if (r == c)
                return true;
        }
        return false;
    };
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *hit = std::find_if(begin, end, removed);
    if (hit == end)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = std::copy(begin, hit, out.data());
    for (const QChar *from = hit; from != end; ++from) {
        if (!removed(*from))
            *to++ = *from;
    }
    out.truncate(to - out.constData());
    return out;
}

}   // namespace

QString replaceAll(const QString &text, QStringView pattern, QStringView replacement)
{
    if (pattern.isEmpty())
        return text;
    const QStringView in(text);
    qsizetype hit = in.indexOf(pattern);
    if (hit < 0)
        return text;
    QString out;
    if (replacement.size() <= pattern.size()) {
        out.reserve(text.size());
    } else {
        // The exact size, so the result is allocated once.
        const qsizetype matches = in.count(pattern);
        out.reserve(text.size() + matches * (replacement.size() - pattern.size()));
    }
    qsizetype from = 0;
    // One pass, appending to the result: the cost stays linear however many matches.
    for (; hit >= 0; hit = in.indexOf(pattern, from)) {
        out.append(in.sliced(from, hit - from));
        out.append(replacement);
        from = hit + pattern.size();
    }
    out.append(in.sliced(from));
    return out;
}

QString removeAll(const QString &text, QStringView pattern)
{
    if (pattern.size() == 1)
        return removeChars(text, pattern);
    return replaceAll(text, pattern, {});
}

QString prefixAfterBreaks(const QString &text, QStringView prefix)
{
    QString withPrefix = kBreak.toString();
    withPrefix.append(prefix);
    return replaceAll(text, kBreak, withPrefix);
}

QString collapsePass(const QString &text)
{
    return replaceAll(text, kEmptyLine, kBreak);
}

QString collapseFully(const QString &text)
{
    // Two CR LF never overlap, so the breaks form runs; each pass halves
    // every run (rounding up) and leaves what lies between runs alone, so
    // the passes end with each run down to one break.
    const QStringView in(text);
    qsizetype hit = in.indexOf(kEmptyLine);
    if (hit < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; hit >= 0; hit = in.indexOf(kEmptyLine, from)) {
        qsizetype end = hit + kEmptyLine.size();
        while (in.sliced(end).startsWith(kBreak))
            end += kBreak.size();
        out.append(in.sliced(from, hit + kBreak.size() - from));
        from = end;
    }
    out.append(in.sliced(from));
    return out;
}

QString removeEmptyLines(const QString &text)
{
    const QString s = collapseFully(removeAll(text, kTab));
    const qsizetype end = s.endsWith(kBreak) ? s.size() - kBreak.size() : s.size();
    const qsizetype begin = QStringView(s).first(end).startsWith(kBreak) ? kBreak.size() : 0;
    if (begin == 0 && end == s.size())
        return s;
    return s.sliced(begin, end - begin);
}

QString removeEmptyLinesInSelection(const QString &text)
{
    return collapseFully(text);
}

QString removeBlanks(const QString &text)
{
    // Removing double spaces, then spaces, then ideographic spaces, then tabs
    // leaves no such character, and no removal makes or breaks a character
    // of another kind: so one scan removing all three characters ends the same.
    return removeChars(text, u" \u3000\t");
}

QString removeBlanksInSelection(QString text)
{
    for (;;) {
        text = removeAll(text, kDoubleSpace);
        text = removeAll(text, kSpace);
        text = removeAll(text, kIdeographicSpace);
        const qsizetype before = text.size();
        text = removeAll(text, kTab);
        if (text.size() == before)
            return text;
    }
}

QString removeEmptyLinesAndBlanksInSelection(QString text)
{
    for (;;) {
        text = collapsePass(text);
        text = removeAll(text, kDoubleSpace);
        text = removeAll(text, kSpace);
        const qsizetype before = text.size();
        text = removeAll(text, kIdeographicSpace);
        if (text.size() == before)
            return text;
    }
}

}   // namespace texttransforms

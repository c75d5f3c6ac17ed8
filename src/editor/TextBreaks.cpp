/*
 * Converts line breaks between the memo's CR LF form and the LF form used outside it, checks text
 * for lone CR or LF breaks, and builds the status-line text. normalize and fromDesktop both run
 * the one scan breaksToCrLf and differ only in which units count as breaks. toDesktop turns each
 * CR LF back into LF.
 */
#include "editor/TextBreaks.h"

namespace textbreaks {

namespace {

// Every break of `text` that `isBreak` names becomes CR LF; CR LF stays one break.
template <typename IsBreak>
QString breaksToCrLf(QStringView text, IsBreak isBreak)
{
    QString out;
    // Lone breaks grow from one unit to two, so about one extra unit per 32 is reserved up front:
    // 64 units reserve 66.
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!isBreak(c))
            continue;
        out.append(text.mid(runStart, i - runStart));
        out.append(kCrLf);
        // A CR whose LF follows is one break: skipping the LF keeps "a\r\nb" as is rather than
        // giving two breaks.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    out.append(text.mid(runStart));
    return out;
}

}   // namespace

bool hasLoneBreak(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n')
            return true;
        if (c == u'\r') {
            // A CR at the very end, or with no LF after it, is lone.
            if (i + 1 == n || text[i + 1] != u'\n')
                return true;
            ++i;
        }
    }
    return false;
}

bool splitsCrLf(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n';
}

QStringView beforeFirstBreak(QStringView text)
{
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return isBreakUnit(c.unicode()); });
    return text.first(end - text.begin());
}

QString normalize(QStringView text)
{
    return breaksToCrLf(text, [](char16_t c) { return isBreakUnit(c); });
}

QString fromDesktop(QStringView text)
{
    return breaksToCrLf(text, [](char16_t c) { return isBreakUnit(c) || c == 0x2028 || c == 0x2029; });
}

QString toDesktop(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    // Each search restarts past the LF just replaced, and a lone CR or LF is copied unchanged.
    for (qsizetype i = text.indexOf(kCrLf); i >= 0; i = text.indexOf(kCrLf, runStart)) {
        out.append(text.mid(runStart, i - runStart));
        out.append(u'\n');
        runStart = i + 2;
    }
    out.append(text.mid(runStart));
    return out;
}

}   // namespace textbreaks

namespace statusline {

QString compose(qint64 characters, qint64 line)
{
    return QStringLiteral("文字数:%1 編集行:%2").arg(characters).arg(line);
}

}   // namespace statusline

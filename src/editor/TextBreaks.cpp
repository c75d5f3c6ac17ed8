#include "editor/TextBreaks.h"

namespace textbreaks {

QString normalize(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(text.mid(runStart, i - runStart));
        out.append(kCrLf);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    out.append(text.mid(runStart));
    return out;
}

QString toDesktop(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = text.indexOf(kCrLf); i >= 0; i = text.indexOf(kCrLf, runStart)) {
        out.append(text.mid(runStart, i - runStart));
        out.append(u'\n');
        runStart = i + 2;
    }
    out.append(text.mid(runStart));
    return out;
}

} // namespace textbreaks

namespace statusline {

QString compose(qint64 characters, qint64 line)
{
    return QStringLiteral("文字数:%1 編集行:%2").arg(characters).arg(line);
}

} // namespace statusline

/*
 * Keeps a profile file as a list of lines, each holding its own line break, so lines that are not
 * edited are written back unchanged. fromBytes chooses the encoding from a leading mark, or from
 * whether the bytes are valid UTF-8, and then parse splits the text into lines; toBytes joins them
 * and encodes them the same way. value and setValue both find a section with findSection and a key
 * inside it with findKey, parsing the stored line text again on every call. setValue changes
 * m_lines in place through insertLine, which gives new lines the file's first line break.
 */
#include "settings/IniFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs are trimmed, not other whitespace; an input that is all blanks gives an
// empty view.
QStringView trimBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView text = trimBlanks(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    // The last ']' closes the name, so "[a]b]" gives "a]b" and "[a] ; x" gives "a". close < 1
    // covers a line with no ']' at all, and "[]" gives an empty name.
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(text.mid(1, close - 1));
}

struct KeyLine {
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> keyLine(QStringView line)
{
    // Splits at the first '=', so a value may contain more '=' signs: " k = a=b " gives key "k"
    // and value "a=b". A line without '=' is not a key line.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{trimBlanks(line.left(equals)), trimBlanks(line.mid(equals + 1))};
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decode(const QByteArray &bytes, IniFile::Encoding &encoding)
{
    // A leading mark decides the encoding and is cut off before decoding; toBytes writes the same
    // mark back.
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = IniFile::Encoding::Utf16LE;
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = IniFile::Encoding::Utf8WithMark;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(QByteArrayView(bytes).sliced(3));
    }
    // With no mark the bytes are tried as UTF-8. Code page 932 is tried only if that reports an
    // error, and if that codec is not available the faulty UTF-8 result is used. In every case
    // m_encoding stays Utf8.
    encoding = IniFile::Encoding::Utf8;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp932("windows-31j", QStringDecoder::Flag::Stateless);
    if (!cp932.isValid())
        return text;
    return cp932.decode(bytes);
}

}   // namespace

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile file;
    // decode sets m_encoding before parse sees the text.
    file.parse(decode(bytes, file.m_encoding));
    return file;
}

void IniFile::parse(QStringView text)
{
    bool breakSeen = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // A "\r\n" pair is one break of length 2, and a lone "\r" or "\n" is a break of length 1.
        // For "a\r\nb" this gives the lines {"a", "\r\n"} and {"b", ""}, and m_break becomes
        // "\r\n".
        const qsizetype breakLength = (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        Line line{text.mid(start, i - start).toString(), text.mid(i, breakLength).toString()};
        // Only the first break found is used for new lines; a text with no break keeps the default
        // "\n".
        if (!breakSeen) {
            m_break = line.end;
            breakSeen = true;
        }
        m_lines.append(std::move(line));
        // Steps over the "\n" of a "\r\n" pair so that it does not end an empty line of its own.
        i += breakLength - 1;
        start = i + 1;
    }
    // Text after the last break becomes a line with an empty end; empty text gives no lines at
    // all.
    if (start < text.size())
        m_lines.append(Line{text.mid(start).toString(), QString()});
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += line.end;
    }
    // Utf8, which includes a file read as code page 932, falls through to plain UTF-8 with no
    // mark.
    switch (m_encoding) {
    case Encoding::Utf16LE: {
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        return QByteArray("\xFF\xFE") + QByteArray(utf16.encode(text));
    }
    case Encoding::Utf8WithMark:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

IniFile::SectionSpan IniFile::findSection(QStringView section) const
{
    SectionSpan span;
    // Lines before the first header belong to no section. Once the first matching header is found,
    // the next header of any name ends the span, so a later section with the same name is never
    // searched.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const std::optional<QStringView> name = sectionName(m_lines[i].text);
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(*name, section))
            span.header = i;
    }
    // A matched last section runs to the end of the file; when nothing matched, header stays -1
    // and end is the line count.
    span.end = m_lines.size();
    return span;
}

qsizetype IniFile::findKey(const SectionSpan &span, QStringView key) const
{
    // Searches only between the header and span.end. Lines without '=' are skipped, and the first
    // key that matches without regard to case wins.
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const std::optional<KeyLine> line = keyLine(m_lines[i].text);
        if (line && sameName(line->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    const SectionSpan span = findSection(section);
    if (span.header < 0)
        return std::nullopt;
    const qsizetype at = findKey(span, key);
    if (at < 0)
        return std::nullopt;
    // findKey has already found an '=' on this line, so keyLine has a value here.
    QStringView text = keyLine(m_lines[at].text)->value;
    // A value of 2050 characters is cut to 2047; if the 2047th is a high surrogate, 2046 are kept.
    if (text.size() > kValueLimit) {
        text = text.left(kValueLimit);
        // Half a surrogate pair would be no character at all.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toString();
}

void IniFile::insertLine(qsizetype at, const QString &text)
{
    // The line before gets a break if it had none (the file's last line).
    if (at > 0 && m_lines[at - 1].end.isEmpty())
        m_lines[at - 1].end = m_break;
    // at may equal the line count, which appends. The new line always ends with m_break, so a
    // later insert after it needs no change to it.
    m_lines.insert(at, Line{text, m_break});
}

static QString keyLineText(QStringView key, QStringView value)
{
    QString line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append(u'=').append(value);
    // A break inside a value would start a line of its own.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

void IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    const SectionSpan span = findSection(section);
    if (span.header < 0) {
        // A missing section goes at the very end, header first and then the key; insertLine first
        // gives a break to a last line that had none.
        insertLine(m_lines.size(), QString(u'[').append(section).append(u']'));
        insertLine(m_lines.size(), keyLineText(key, value));
        return;
    }
    const qsizetype at = findKey(span, key);
    if (at >= 0) {
        // The key keeps its spelling; the rest of the line is the new value.
        Line &line = m_lines[at];
        line.text = keyLineText(keyLine(line.text)->key, value);
        return;
    }
    // After the section's last line that is not blank, so that blank lines
    // separating it from the next section stay where they are.
    qsizetype last = span.end - 1;
    while (last > span.header && trimBlanks(m_lines[last].text).isEmpty())
        --last;
    insertLine(last + 1, keyLineText(key, value));
}

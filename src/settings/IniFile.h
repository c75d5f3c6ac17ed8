#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A profile (INI) file, held as its lines and read and changed the way the
// desktop's profile functions do it. "[name]" opens a section and
// "key=value" gives a value. Section and key names match without regard to
// case; the first section of a name and its first key of a name count.
// Blanks around names and values are dropped on reading, and at most
// kValueLimit characters of a value are seen. Writing replaces a value in
// place, adds a missing key after the last line of its section, and a
// missing section at the end of the file; every other line stays as it was.
class IniFile {
public:
    // How the file's bytes are text. A file that starts with the UTF-16LE
    // byte-order mark is UTF-16LE and stays so; any other file is UTF-8
    // (a UTF-8 mark is kept). A file whose bytes are not UTF-8 at all is
    // read in code page 932, as a copy brought from a Japanese Windows
    // desktop would be, and written back as UTF-8.
    enum class Encoding {
        Utf8,
        Utf8WithMark,
        Utf16LE
    };

    static constexpr qsizetype kValueLimit = 2047;

    IniFile() = default;
    static IniFile fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    Encoding encoding() const { return m_encoding; }

    // The value of a key, blanks dropped; nothing when the section or the
    // key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    void setValue(QStringView section, QStringView key, QStringView value);

private:
    struct Line {
        QString text;
        QString end;   // "\r\n", "\n", "\r", or empty for a last line without a break
    };
    struct SectionSpan {
        qsizetype header = -1;   // the "[name]" line
        qsizetype end = 0;       // one past its last line
    };

    void parse(QStringView text);
    SectionSpan findSection(QStringView section) const;
    qsizetype findKey(const SectionSpan &span, QStringView key) const;
    void insertLine(qsizetype at, const QString &text);

    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QString m_break = QStringLiteral("\n");   // for new lines: the file's first line break
};

/*
 * Qt tests that fix how the program's settings are read and written: the integer parser in
 * profileint, colour names and numbers in colortext, the ini parser and writer IniFile with its
 * line endings and encodings, the key table in settingskeys with its defaults, and
 * atomicfile::replace putting bytes on disk. Most tests are data-driven: a name_data slot adds
 * columns and rows, and the slot of the same name fetches each row with QFETCH and compares.
 * Parsing and writing go through in-memory bytes via the ini and written helpers. Only the disk
 * tests touch real files, each inside its own QTemporaryDir, which deletes itself when the test
 * returns.
 */
#include "common/AtomicFile.h"
#include "settings/ColorText.h"
#include "settings/IniFile.h"
#include "settings/ProfileInteger.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using settingskeys::Key;

namespace {

// Builds an IniFile from the UTF-8 bytes of the text, so rows can give file contents as plain
// string literals.
IniFile ini(const QString &text)
{
    return IniFile::fromBytes(text.toUtf8());
}

// Decodes the serialised bytes as UTF-8 so expected output compares as text; the UTF-16 test
// compares toBytes directly instead.
QString written(const IniFile &file)
{
    return QString::fromUtf8(file.toBytes());
}

// Writes a settings file as the program does; true when it was written.
bool write(const QString &path, QByteArrayView bytes)
{
    // The result of replace converts to false on success, hence the negation; makeFolder asks it
    // to create missing parent folders, which safeWriteMakesTheFolderAndTheFile relies on.
    return !atomicfile::replace(path, bytes, {.makeFolder = true});
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A marker rather than an empty array, so a file that cannot be opened never compares equal to
    // any expected content, empty content included.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}   // namespace

// Each private slot is one test; QTest calls name_data first to fill the rows that the slot of the
// same name then runs once per row.
class TestSettingsFormat : public QObject {
    Q_OBJECT
private slots:
    // --- integers -------------------------------------------------------

    void integers_data()
    {
        // The input text, whether parse must accept it, and the value expected when it does (0 on
        // rejected rows, where it is not compared).
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint32>("value");
        QTest::newRow("decimal") << "700" << true << 700;
        QTest::newRow("zero") << "0" << true << 0;
        // Decimal accepts leading zeros, one optional sign and leading spaces; "  42" parses, but
        // "42 " is rejected further down.
        QTest::newRow("leading zeros") << "00012" << true << 12;
        QTest::newRow("minus") << "-8" << true << -8;
        QTest::newRow("plus") << "+5" << true << 5;
        QTest::newRow("leading spaces") << "  42" << true << 42;
        // The prefixes 0x, 0X, $, x and X all read the rest as base 16, in either letter case:
        // 0x300 is 3 × 256 = 768.
        QTest::newRow("0x300 is 768") << "0x300" << true << 768;
        QTest::newRow("0X upper") << "0X300" << true << 768;
        QTest::newRow("dollar") << "$300" << true << 768;
        QTest::newRow("x") << "x1F" << true << 31;
        QTest::newRow("X lower digits") << "X1f" << true << 31;
        QTest::newRow("0x one digit") << "0x1" << true << 1;
        // The same number in three spellings: $000080FF and 0x80FF are both 8 × 4096 + 255 =
        // 33023.
        QTest::newRow("colour $000080FF") << "$000080FF" << true << 33023;
        QTest::newRow("colour 0x80FF") << "0x80FF" << true << 33023;
        QTest::newRow("colour 33023") << "33023" << true << 33023;
        // A sign may come before a hex prefix but not after it, so -$10 is -16 while $-5 is
        // rejected.
        QTest::newRow("minus dollar") << "-$10" << true << -16;
        QTest::newRow("minus 0x") << "-0x10" << true << -16;
        // Hex is taken as a 32-bit pattern and may set the sign bit, so $FF000005 comes back
        // negative and $FFFFFFFF is -1; decimal must fit the signed range instead.
        QTest::newRow("hex sets the top bit") << "$FF000005" << true << qint32(0xFF000005u);
        QTest::newRow("hex all ones") << "$FFFFFFFF" << true << -1;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << true << qint32(-2147483647 - 1);
        // One past either end of the signed 32-bit range is rejected, not wrapped; hex with a
        // ninth significant digit is rejected too.
        QTest::newRow("decimal too big") << "2147483648" << false << 0;
        QTest::newRow("decimal too small") << "-2147483649" << false << 0;
        QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
        QTest::newRow("huge") << "99999999999999999999" << false << 0;
        // Every rejected row yields no value; the test slot then also checks that valueOr falls
        // back.
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("spaces only") << "   " << false << 0;
        QTest::newRow("700px") << "700px" << false << 0;
        QTest::newRow("space inside") << "7 00" << false << 0;
        // Only spaces before the number are skipped: a trailing space, a space inside or a tab in
        // front all reject the text.
        QTest::newRow("trailing space") << "42 " << false << 0;
        QTest::newRow("0x alone") << "0x" << false << 0;
        QTest::newRow("dollar alone") << "$" << false << 0;
        QTest::newRow("x alone") << "x" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("two signs") << "--5" << false << 0;
        QTest::newRow("sign after dollar") << "$-5" << false << 0;
        QTest::newRow("0x twice") << "0x0x1" << false << 0;
        QTest::newRow("not hex") << "0xG" << false << 0;
        QTest::newRow("decimal with hex digit") << "12a" << false << 0;
        // Only ASCII digits count; full-width digits are refused rather than converted.
        QTest::newRow("full-width digits") << QString::fromUtf16(u"１２３") << false << 0;
        QTest::newRow("tab before") << "\t5" << false << 0;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint32, value);
        // parse gives an empty optional on rejection, so has_value alone tells the two outcomes
        // apart.
        const std::optional<qint32> got = profileint::parse(text);
        QCOMPARE(got.has_value(), parses);
        if (parses)
            QCOMPARE(*got, value);
        // valueOr must agree with parse on every row: the parsed number when accepted, otherwise
        // the fallback, 655 here.
        QCOMPARE(profileint::valueOr(text, 655), parses ? value : 655);
    }

    void integerDefaultsAndText()
    {
        // Passing no text at all, as for a missing key, also yields the fallback.
        QCOMPARE(profileint::valueOr(std::nullopt, 432), 432);
        // toText always writes plain decimal, including the most negative value, so a number read
        // as 0x300 is written back as 768.
        QCOMPARE(profileint::toText(-8), QStringLiteral("-8"));
        QCOMPARE(profileint::toText(qint32(-2147483647 - 1)), QStringLiteral("-2147483648"));
        QCOMPARE(profileint::toText(768), QStringLiteral("768"));
    }

    // --- colour text ----------------------------------------------------

    void colorToText_data()
    {
        // The value to write and the exact text expected for it.
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        // A value with an entry in the name table is written as its name; any other becomes $
        // followed by eight upper-case hex digits.
        QTest::newRow("black") << 0x00000000u << "clBlack";
        QTest::newRow("white") << 0x00FFFFFFu << "clWhite";
        // fromRgb(255, 128, 0) yields 0x000080FF, so red sits in the lowest byte, green in the
        // next, and blue above them.
        QTest::newRow("orange") << colortext::fromRgb(255, 128, 0) << "$000080FF";
        QTest::newRow("window") << 0xFF000005u << "clWindow";
        QTest::newRow("window text") << 0xFF000008u << "clWindowText";
        QTest::newRow("none") << 0x1FFFFFFFu << "clNone";
        QTest::newRow("default") << 0x20000000u << "clDefault";
        // 0xFF00001F has no name in the table, so it falls back to hex even though nearby values
        // such as 0xFF000005 are named.
        QTest::newRow("unnamed desktop colour") << 0xFF00001Fu << "$FF00001F";
        QTest::newRow("eight digits, upper case") << 0x00ABCDEFu << "$00ABCDEF";
        QTest::newRow("all ones") << 0xFFFFFFFFu << "$FFFFFFFF";
        QTest::newRow("small") << 0x00000001u << "$00000001";
    }
    void colorToText()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(colortext::toText(value), text);
    }

    void colorFromText_data()
    {
        // The text to read, whether it converts, and the 32-bit value expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<quint32>("value");
        // Names match regardless of case; anything else goes through the number forms of the
        // integer parser.
        QTest::newRow("name") << "clWhite" << true << 0x00FFFFFFu;
        QTest::newRow("CLWHITE") << "CLWHITE" << true << 0x00FFFFFFu;
        QTest::newRow("clwindow") << "clwindow" << true << 0xFF000005u;
        QTest::newRow("$000080FF") << "$000080FF" << true << 0x000080FFu;
        QTest::newRow("0x80FF") << "0x80FF" << true << 0x000080FFu;
        QTest::newRow("33023") << "33023" << true << 0x000080FFu;
        QTest::newRow("16777215") << "16777215" << true << 0x00FFFFFFu;
        // A negative number becomes its 32-bit pattern, so -1 reads as 0xFFFFFFFF.
        QTest::newRow("minus one") << "-1" << true << 0xFFFFFFFFu;
        QTest::newRow("desktop colour by number") << "$FF00000F" << true << 0xFF00000Fu;
        // A name needs its cl prefix and no inner blanks; a full-width letter does not match its
        // ASCII form.
        QTest::newRow("white") << "white" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("name with a space") << "cl White" << false << 0u;
        QTest::newRow("full-width letter") << QString::fromUtf16(u"clＷhite") << false << 0u;
        // Nine significant hex digits exceed 32 bits and are rejected.
        QTest::newRow("too big") << "$1FFFFFFFF" << false << 0u;
    }
    void colorFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(quint32, value);
        const std::optional<quint32> got = colortext::fromText(text);
        QCOMPARE(got.has_value(), converts);
        if (converts)
            QCOMPARE(*got, value);
    }

    void everyNameReadsAndIsWrittenBack()
    {
        // The table holds exactly 52 entries.
        QCOMPARE(colortext::names().size(), std::size_t(52));
        for (const colortext::NamedColor &entry : colortext::names()) {
            const QString name = entry.name.toString();
            // Each name must read back even when upper-cased, and each value must write back as
            // exactly that spelling; that can hold only if no two entries with different names
            // share one value, since toText can give only one name per value.
            QCOMPARE(colortext::fromText(name.toUpper()), std::optional<quint32>(entry.value));
            QCOMPARE(colortext::toText(entry.value), name);
        }
    }

    // --- reading a profile file ----------------------------------------

    void reading_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Expected value for the section and key looked up.
        QTest::addColumn<QString>("value");   // "<none>" when missing
        // Marks a lookup that finds nothing, which keeps it apart from a key that is present with
        // an empty value.
        const QString none = QStringLiteral("<none>");
        QTest::newRow("plain") << "[Form]\nWidth=700\n"
                               << "Form"
                               << "Width"
                               << "700";
        QTest::newRow("names without case") << "[FORM]\nwidth=700"
                                            << "form"
                                            << "WIDTH"
                                            << "700";
        // Spaces and tabs on both sides of the value are dropped, while blanks inside it are kept,
        // as the Noto row below shows.
        QTest::newRow("blanks around value dropped") << "[Form]\nWidth =  \t700 \t\n"
                                                     << "Form"
                                                     << "Width"
                                                     << "700";
        // Blanks around the section header, inside its brackets and around the key are ignored
        // too.
        QTest::newRow("blanks around names") << "  [ Form ]  \n  Width  =1\n"
                                             << "Form"
                                             << "Width"
                                             << "1";
        // CRLF and a lone CR both end a line, so both files hold three lines under the header.
        QTest::newRow("crlf lines") << "[Form]\r\nTOP=5\r\nLeft=6\r\n"
                                    << "Form"
                                    << "Left"
                                    << "6";
        QTest::newRow("lone cr lines") << "[Form]\rTOP=5\rLeft=6"
                                       << "Form"
                                       << "Left"
                                       << "6";
        QTest::newRow("empty value") << "[Form]\nWidth=\n"
                                     << "Form"
                                     << "Width"
                                     << "";
        // Only the first = splits key from value; later ones belong to the value.
        QTest::newRow("equals inside value") << "[Font]\nName=a=b\n"
                                             << "Font"
                                             << "Name"
                                             << "a=b";
        QTest::newRow("inner blanks kept") << "[Font]\nName= Noto  Sans \n"
                                           << "Font"
                                           << "Name"
                                           << "Noto  Sans";
        QTest::newRow("missing file content") << ""
                                              << "Form"
                                              << "TOP" << none;
        QTest::newRow("missing section") << "[Memo]\nColor=clRed\n"
                                         << "Form"
                                         << "TOP" << none;
        QTest::newRow("missing key") << "[Form]\nLeft=1\n"
                                     << "Form"
                                     << "TOP" << none;
        // Keys are looked for only in their own section, and a key above the first header belongs
        // to no section at all.
        QTest::newRow("same key in another section") << "[Memo]\nWidth=1\n[Form]\n"
                                                     << "Form"
                                                     << "Width" << none;
        QTest::newRow("key before any section") << "Width=1\n[Form]\n"
                                                << "Form"
                                                << "Width" << none;
        // With duplicates the first wins: the first matching key, and only the first section of
        // that name, whose later copy is never searched.
        QTest::newRow("duplicate key: first counts") << "[Form]\nTOP=1\nTOP=2\n"
                                                     << "Form"
                                                     << "TOP"
                                                     << "1";
        QTest::newRow("duplicate section: first counts") << "[Form]\nTOP=1\n[Form]\nTOP=2\n"
                                                         << "Form"
                                                         << "TOP"
                                                         << "1";
        QTest::newRow("duplicate section: only the first is searched")
            << "[Form]\nTOP=1\n[Form]\nLeft=2\n"
            << "Form"
            << "Left" << none;
        // A header needs its closing bracket, or its lines belong to no section; text after the
        // bracket is ignored.
        QTest::newRow("header without bracket is no section") << "[Form\nTOP=1\n"
                                                              << "Form"
                                                              << "TOP" << none;
        QTest::newRow("text after the bracket") << "[Form] ; window\nTOP=1\n"
                                                << "Form"
                                                << "TOP"
                                                << "1";
        // A line starting with ; is a comment, and a line with no = is skipped, so a later TOP=3
        // still counts.
        QTest::newRow("comment line") << "[Form]\n;TOP=1\n"
                                      << "Form"
                                      << "TOP" << none;
        QTest::newRow("line without equals") << "[Form]\nTOP\nTOP=3\n"
                                             << "Form"
                                             << "TOP"
                                             << "3";
        // Values are cut to 2047 characters however long the line is.
        QTest::newRow("value cut at 2047") << "[Font]\nName=" + QString(100000, u'a') + "\n"
                                           << "Font"
                                           << "Name"
                                           << QString(2047, u'a');
        // The emoji takes two UTF-16 units after 2046 letters, so keeping 2047 would split it; the
        // whole character is dropped instead, leaving 2046.
        QTest::newRow("no half character at the cut")
            << "[Font]\nName=" + QString(2046, u'a') + QString::fromUtf16(u"\U0001F600") + "\n"
            << "Font"
            << "Name"
            << QString(2046, u'a');
    }
    void reading()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // A missing key becomes the marker, so it compares against the none rows.
        QCOMPARE(ini(file).value(section, key).value_or(QStringLiteral("<none>")), value);
    }

    // --- writing a profile file ----------------------------------------

    void firstWritesMakeTheSectionsInOrder()
    {
        // An empty IniFile, so every section and key is added fresh in the order writeAll writes
        // them.
        IniFile file;
        settingskeys::Values values;
        // Each key's value is its own index, which shows in the output where every key went: index
        // 9 lands in [Memo] ahead of the font keys 4 to 8.
        for (int i = 0; i < settingskeys::kKeyCount; ++i)
            values[std::size_t(i)] = QString::number(i);
        // Zero keeps the option unwritten on a fresh file, as the next test spells out, so only
        // the thirteen older keys appear.
        values[std::size_t(settingskeys::Key::OpaqueWhileActive)] = QStringLiteral("0");
        settingskeys::writeAll(file, values);
        QCOMPARE(written(file), QStringLiteral("[Form]\nTOP=0\nLeft=1\nHeight=2\nWidth=3\n"
                                               "[Memo]\nColor=9\n"
                                               "[Font]\nStyle=4\nPitch=5\nSize=6\nName=7\nColor=8\n"
                                               "[TrackB]\nPosi=10\n[Front]\nFlg=11\n[FormMigi]\nFlg=12\n"));
        // A file created from nothing is written as UTF-8.
        QCOMPARE(file.encoding(), IniFile::Encoding::Utf8);
    }

    // The option of ours is written once it has been turned on, and from
    // then on, so that turning it off again is kept too; a file of someone
    // who never turned it on is written as it always was.
    void opaqueWhileActiveIsWrittenOnceSet_data()
    {
        // The file before writing (empty for a first run), the option's value, and the file
        // expected after.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // The file writeAll produces from every default, with the font name and slider position
        // below changed.
        const QString keys13 = QStringLiteral("[Form]\nTOP=0\nLeft=0\nHeight=432\nWidth=655\n[Memo]\nColor=clWindow\n"
                                              "[Font]\nStyle=0\nPitch=0\nSize=12\nName=N\nColor=clBlack\n"
                                              "[TrackB]\nPosi=155\n[Front]\nFlg=1\n[FormMigi]\nFlg=1\n");
        // The option is written right after the slider position in [TrackB]; the off file is the
        // on file with 1 turned to 0.
        const QString on = QString(keys13).replace(QStringLiteral("Posi=155\n"), QStringLiteral("Posi=155\nOpaqueWhileActive=1\n"));
        const QString off = QString(on).replace(QStringLiteral("OpaqueWhileActive=1"), QStringLiteral("OpaqueWhileActive=0"));
        QTest::newRow("never on: not written") << QString() << "0" << keys13;
        QTest::newRow("never on, existing file: as it was") << keys13 << "0" << keys13;
        QTest::newRow("turned on: beside the slider") << keys13 << "1" << on;
        QTest::newRow("turned off again: kept as off") << on << "0" << off;
        QTest::newRow("first run, on") << QString() << "1" << on;
    }
    void opaqueWhileActiveIsWrittenOnceSet()
    {
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, after);
        IniFile file = IniFile::fromBytes(before.toUtf8());
        settingskeys::Values values;
        const auto set = [&values](settingskeys::Key key, const QString &text) { values[std::size_t(key)] = text; };
        // Every key starts from its default: integer keys as the decimal text of defaultNumber,
        // text keys as defaultText.
        for (const settingskeys::KeyInfo &k : settingskeys::readOrder())
            set(k.key, k.type == settingskeys::Type::Integer ? QString::number(k.defaultNumber) : k.defaultText.toString());
        set(settingskeys::Key::FontName, QStringLiteral("N"));
        set(settingskeys::Key::SliderPosition, QStringLiteral("155"));
        set(settingskeys::Key::OpaqueWhileActive, value);
        settingskeys::writeAll(file, values);
        QCOMPARE(written(file), after);
        // Reading back gives the value set in every row; where nothing was written the read falls
        // back to the default, which shows that default is 0.
        QCOMPARE(settingskeys::readInteger(file, settingskeys::Key::OpaqueWhileActive), value.toInt());
    }

    void writing_data()
    {
        // The file before, the section, key and value to set, and the full text expected
        // afterwards.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // Replacing keeps the file's own spelling of the section and key names and every other
        // line, but rewrites that line as key=value with no blanks.
        QTest::newRow("replaced in place, spelling and other lines kept")
            << "; mine\n[form]\n  WIDTH = 700 \nOther=1\n"
            << "Form"
            << "Width"
            << "655"
            << "; mine\n[form]\nWIDTH=655\nOther=1\n";
        // Only the first of duplicate keys changes, matching the reading rule that the first one
        // counts.
        QTest::newRow("first of duplicate keys replaced") << "[Form]\nTOP=1\nTOP=2\n"
                                                          << "Form"
                                                          << "TOP"
                                                          << "9"
                                                          << "[Form]\nTOP=9\nTOP=2\n";
        // A new key goes after the section's last non-blank line, so the blank line that parts the
        // sections stays after it.
        QTest::newRow("added after the section's last line, before blank lines")
            << "[Form]\nTOP=1\n\n[Memo]\nColor=clRed\n"
            << "Form"
            << "Left"
            << "5"
            << "[Form]\nTOP=1\nLeft=5\n\n[Memo]\nColor=clRed\n";
        // A key is added to the first of duplicate sections, the only one reading searches.
        QTest::newRow("added to the first of duplicate sections") << "[Form]\nTOP=1\n[Form]\n"
                                                                  << "Form"
                                                                  << "Left"
                                                                  << "5"
                                                                  << "[Form]\nTOP=1\nLeft=5\n[Form]\n";
        // A last line with no break gets one before the new line is added.
        QTest::newRow("added to a last section without a final break") << "[Form]\nTOP=1"
                                                                       << "Form"
                                                                       << "Left"
                                                                       << "5"
                                                                       << "[Form]\nTOP=1\nLeft=5\n";
        QTest::newRow("new section at the end") << "[Form]\nTOP=1"
                                                << "Memo"
                                                << "Color"
                                                << "clWindow"
                                                << "[Form]\nTOP=1\n[Memo]\nColor=clWindow\n";
        // New lines take the file's own line break, here CRLF.
        QTest::newRow("crlf file gets crlf lines") << "[Form]\r\nTOP=1\r\n"
                                                   << "Memo"
                                                   << "Color"
                                                   << "clRed"
                                                   << "[Form]\r\nTOP=1\r\n[Memo]\r\nColor=clRed\r\n";
        // Each CR and each LF in a value becomes one space, so a\r\nb is stored with two spaces.
        QTest::newRow("break inside a value becomes a space") << ""
                                                              << "Font"
                                                              << "Name"
                                                              << "a\r\nb"
                                                              << "[Font]\nName=a  b\n";
        // An empty value is written as key= and read back as an empty string, not as missing.
        QTest::newRow("empty value") << "[Form]\nTOP=1\n"
                                     << "Form"
                                     << "TOP"
                                     << ""
                                     << "[Form]\nTOP=\n";
    }
    void writing()
    {
        QFETCH(QString, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        IniFile file = ini(before);
        file.setValue(section, key, value);
        QCOMPARE(written(file), after);
        // Reading after writing yields the value with CR and LF turned into spaces, the same
        // change setValue applied.
        QCOMPARE(file.value(section, key), std::optional<QString>(QString(value).replace(u'\r', u' ').replace(u'\n', u' ')));
    }

    void untouchedFileComesBackByteForByte()
    {
        // A file that is only parsed must serialise back to the identical bytes: byte-order mark,
        // non-ASCII text, mixed line endings, control bytes, blank lines and an unclosed header at
        // the end.
        const QByteArray bytes("\xEF\xBB\xBF; \xE6\x97\xA5\xE6\x9C\xAC\r\n[Form]\nTOP=1\r\rjunk \x01\x02\n\n[x");
        QCOMPARE(IniFile::fromBytes(bytes).toBytes(), bytes);
        const QByteArray plain("[Form]\r\nTOP=1\r\n");
        QCOMPARE(IniFile::fromBytes(plain).toBytes(), plain);
    }

    // --- encodings ------------------------------------------------------

    void utf16FileStaysUtf16()
    {
        // The two leading bytes FF FE make the file read as UTF-16LE, and toBytes writes the mark
        // and UTF-16LE again, with the file's CRLF for the added lines.
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QByteArray bytes = QByteArray("\xFF\xFE") + QByteArray(utf16.encode(u"[Font]\r\nName=メイリオ\r\n"));
        IniFile file = IniFile::fromBytes(bytes);
        QCOMPARE(file.encoding(), IniFile::Encoding::Utf16LE);
        QCOMPARE(file.value(u"Font", u"Name"), std::optional<QString>(QStringLiteral("メイリオ")));
        file.setValue(u"Front", u"Flg", u"0");
        QCOMPARE(file.toBytes(),
                 QByteArray("\xFF\xFE") + QByteArray(utf16.encode(u"[Font]\r\nName=メイリオ\r\n[Front]\r\nFlg=0\r\n")));
    }

    void utf8MarkIsSkippedAndKept()
    {
        // The UTF-8 byte-order mark is not read as part of the first header, yet is written again
        // in front of the output.
        IniFile file = IniFile::fromBytes("\xEF\xBB\xBF[Form]\nTOP=3\n");
        QCOMPARE(file.value(u"Form", u"TOP"), std::optional<QString>(QStringLiteral("3")));
        file.setValue(u"Form", u"TOP", u"4");
        QCOMPARE(file.toBytes(), QByteArray("\xEF\xBB\xBF[Form]\nTOP=4\n"));
    }

    void windowsCopyInCodePage932IsReadAndWrittenAsUtf8()
    {
        // "HGPｺﾞｼｯｸM" as a Japanese Windows stores it: half-width katakana are single bytes.
        const QByteArray bytes("[Font]\r\nName=HGP\xBA\xDE\xBC\xAF\xB8M\r\n");
        // These bytes are read as code page 932, and toBytes gives UTF-8 although no value was
        // set, unlike the unchanged files that come back byte for byte.
        IniFile file = IniFile::fromBytes(bytes);
        QCOMPARE(file.value(u"Font", u"Name"), std::optional<QString>(QStringLiteral("HGPｺﾞｼｯｸM")));
        QCOMPARE(file.toBytes(), QStringLiteral("[Font]\r\nName=HGPｺﾞｼｯｸM\r\n").toUtf8());
    }

    // --- the keys -------------------------------------------------------

    void keysReadWithTheirDefaults_data()
    {
        // The file text, the Key as an int so it can be a test column, and the value expected as
        // text.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("value");
        // With an empty file every key reads as its default.
        QTest::newRow("no file: width") << "" << int(Key::Width) << "655";
        QTest::newRow("no file: height") << "" << int(Key::Height) << "432";
        QTest::newRow("no file: slider") << "" << int(Key::SliderPosition) << "255";
        QTest::newRow("no file: on top") << "" << int(Key::OnTop) << "1";
        QTest::newRow("no file: font name") << "" << int(Key::FontName) << "HGPｺﾞｼｯｸM";
        QTest::newRow("no file: font colour") << "" << int(Key::FontColor) << "clBlack";
        QTest::newRow("no file: memo colour") << "" << int(Key::MemoColor) << "clWindow";
        // Two sections each hold a key named Flg, and two a key named Color; each Key reads only
        // from its own section, so WordWrap takes the 2 from [FormMigi].
        QTest::newRow("two Flg keys apart") << "[Front]\nFlg=0\n[FormMigi]\nFlg=2\n"
                                            << int(Key::WordWrap) << "2";
        QTest::newRow("two Color keys apart") << "[Font]\nColor=clRed\n"
                                              << int(Key::MemoColor) << "clWindow";
        // Integer keys accept every form of profileint::parse, including hex and leading blanks.
        QTest::newRow("0x300") << "[Form]\nWidth=0x300\n"
                               << int(Key::Width) << "768";
        QTest::newRow("700 after a blank") << "[Form]\nWidth= 700\n"
                                           << int(Key::Width) << "700";
        // An integer that does not parse, or an empty one, falls back to the default 655.
        QTest::newRow("700px") << "[Form]\nWidth=700px\n"
                               << int(Key::Width) << "655";
        QTest::newRow("empty") << "[Form]\nWidth=\n"
                               << int(Key::Width) << "655";
        // A text key that is present but empty stays empty instead of taking its default.
        QTest::newRow("empty font name stays empty") << "[Font]\nName=\n"
                                                     << int(Key::FontName) << "";
    }
    void keysReadWithTheirDefaults()
    {
        QFETCH(QString, file);
        QFETCH(int, key);
        QFETCH(QString, value);
        const Key k = Key(key);
        // Integer keys are compared as decimal text, so one string column serves both key types.
        const QString got = settingskeys::info(k).type == settingskeys::Type::Integer
                                ? QString::number(settingskeys::readInteger(ini(file), k))
                                : settingskeys::readText(ini(file), k);
        QCOMPARE(got, value);
    }

    // --- writing the file to disk ---------------------------------------

    void safeWriteMakesTheFolderAndTheFile()
    {
        QTemporaryDir dir;
        // Two folder levels below the temporary folder that do not exist yet.
        const QString path = dir.filePath(QStringLiteral("a/b/Velkan2018.ini"));
        QVERIFY(write(path, "[Form]\n"));
        QCOMPARE(readAll(path), QByteArray("[Form]\n"));
        // umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // A new file gets 0666 less the umask bits: with umask 022 it is 0644.
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
        // Hidden entries are listed too, so a temporary file left next to the result would fail
        // this.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Velkan2018.ini")});
    }

    void safeWriteKeepsModeAndWritesThroughALink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("Velkan2018.ini"));
        QVERIFY(write(target, "old"));
        // The target is narrowed to owner read and write (0600) before the link is made.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(target, link));
        // Writing through the link must leave the link in place, put the new bytes in the target
        // and keep its 0600 mode.
        QVERIFY(write(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("new"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // A file whose mode lets nobody write it was made read-only on purpose:
    // it is left as it is, by root too, who could write it.
    void readOnlyFileIsLeftAlone_data()
    {
        // The mode the file is set to after its first write, and whether a second write may change
        // it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("written");
        QTest::newRow("read only for all") << 0444 << false;
        QTest::newRow("read and run only") << 0555 << false;
        QTest::newRow("owner read only") << 0400 << false;
        QTest::newRow("owner may write") << 0644 << true;
    }
    void readOnlyFileIsLeftAlone()
    {
        QFETCH(int, mode);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velkan2018.ini"));
        QVERIFY(write(path, "old"));
        // The mode is set after the first write, since the helper itself creates files from the
        // umask.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        // With no write bit the write reports failure; the content, the mode and the folder
        // listing must all be unchanged afterwards.
        QCOMPARE(write(path, "new"), written);
        QCOMPARE(readAll(path), written ? QByteArray("new") : QByteArray("old"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Velkan2018.ini")});
    }

    void failedWriteLeavesNothingBehind()
    {
        QTemporaryDir dir;
        // A folder that cannot be made: a file stands in its place.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        // A regular file stands where a folder would have to be made.
        QVERIFY(write(blocker, "keep"));
        // The write fails because makeFolder cannot create a folder through an existing file.
        QVERIFY(!write(blocker + QStringLiteral("/Velkan2018.ini"), "x"));
        // A folder where the file should be.
        const QString folder = dir.filePath(QStringLiteral("Velkan2018.ini"));
        // A folder with something inside occupies the file's path.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        // Writing over a folder fails, and the folder with its content is kept.
        QVERIFY(!write(folder, "x"));
        QVERIFY(QFileInfo(folder + QStringLiteral("/inside")).isDir());
        QCOMPARE(readAll(blocker), QByteArray("keep"));
        // Only the two entries made here remain, sorted by name, so neither failure left a
        // temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("Velkan2018.ini"), QStringLiteral("file")}));
    }
};

// A main that runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettingsFormat)
#include "tst_settingsformat.moc"

/*
 * Makes the text of date and time stamps from a locale's short pictures. A time picture is split
 * into tokens, each either a field letter with its run length or literal text with the quoting
 * already resolved. timeSettingsFromPicture reads the first hour field, the first AM/PM field and
 * the literal text between hour and minutes. timeText builds hours, minutes and seconds from those
 * settings, so seconds appear even when the picture has none.
 */
#include "editor/DateText.h"

#include <QList>

namespace datetext {
namespace {

// One field or one piece of literal text of a QLocale date/time picture.
struct Token {
    QChar field;   // the field's letter; null for literal text
    // How many times the letter repeats: "HH" gives 2; for AM/PM, "AP" gives 2 and "A" gives 1.
    qsizetype length = 0;
    QString literal;
};

bool isFieldLetter(QChar c)
{
    return QStringView(u"dMyhHmsztaA").contains(c);
}

QList<Token> tokenize(QStringView picture)
{
    QList<Token> tokens;
    // Consecutive literal characters gather in one token; a field token ends it, so literal text
    // after a field starts a new token.
    const auto addLiteral = [&tokens](QChar c) {
        if (tokens.isEmpty() || !tokens.back().field.isNull())
            tokens.append(Token{});
        tokens.back().literal.append(c);
    };
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'') {
            // Quoted text; '' stands for one quote mark.
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                addLiteral(c);
                i += 2;
                continue;
            }
            for (++i; i < picture.size(); ++i) {
                if (picture[i] != u'\'') {
                    addLiteral(picture[i]);
                } else if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                    addLiteral(picture[i]);
                    ++i;
                } else {
                    break;
                }
            }
            // Steps over the closing quote; an unclosed quote takes the rest of the picture as
            // literal text and ends the loop.
            ++i;
            continue;
        }
        if (!isFieldLetter(c)) {
            addLiteral(c);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (c == u'a' || c == u'A') {
            // "AP", "ap", "Ap", "aP", "A" and "a" are all the AM/PM field.
            if (end < picture.size() && (picture[end] == u'p' || picture[end] == u'P'))
                ++end;
        } else {
            while (end < picture.size() && picture[end] == c)
                ++end;
        }
        // "a" is stored as "A" so that one test finds the designator whatever case the picture
        // uses.
        tokens.append(Token{c == u'a' ? QChar(u'A') : c, end - i, {}});
        i = end;
    }
    return tokens;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}   // namespace

QString dateText(QDate date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

TimeSettings timeSettingsFromPicture(QStringView picture, const QString &am, const QString &pm)
{
    TimeSettings settings;
    settings.amDesignator = am;
    settings.pmDesignator = pm;
    const QList<Token> tokens = tokenize(picture);
    // Token indexes, -1 until found; only the first hour field and the first AM/PM field count.
    qsizetype hour = -1;
    qsizetype designator = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QChar field = tokens[i].field;
        if (hour < 0 && (field == u'h' || field == u'H'))
            hour = i;
        else if (designator < 0 && field == u'A')
            designator = i;
    }
    if (hour < 0)
        return settings;
    settings.leadingZero = tokens[hour].length >= 2;
    // In QLocale's notation "h" counts 1 to 12 only when the picture shows AM/PM; "H" never does.
    settings.twelveHour = tokens[hour].field == u'h' && designator >= 0;
    settings.designatorFirst = designator >= 0 && designator < hour;
    // With "HH 'h' mm" the separator becomes " h "; with no minutes field, or nothing between, it
    // stays ":".
    QString between;
    for (qsizetype i = hour + 1; i < tokens.size(); ++i) {
        if (tokens[i].field == u'm') {
            if (!between.isEmpty())
                settings.separator = between;
            break;
        }
        between += tokens[i].literal;
    }
    return settings;
}

TimeSettings timeSettings(const QLocale &locale)
{
    return timeSettingsFromPicture(locale.timeFormat(QLocale::ShortFormat), locale.amText(), locale.pmText());
}

QString timeText(QTime time, const TimeSettings &settings)
{
    int hour = time.hour();
    QString designator;
    if (settings.twelveHour) {
        designator = hour < 12 ? settings.amDesignator : settings.pmDesignator;
        // 0 becomes 12 AM, 12 stays 12 PM, 13 becomes 1 PM.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString text = settings.leadingZero ? twoDigits(hour) : QString::number(hour);
    // The seconds take the same separator: "H.mm" gives 9.05.03.
    text += settings.separator + twoDigits(time.minute()) + settings.separator + twoDigits(time.second());
    // Empty with a 24-hour clock or an empty AM/PM text; then no space is added.
    if (designator.isEmpty())
        return text;
    return settings.designatorFirst ? designator + u' ' + text : text + u' ' + designator;
}

QString timeText(QTime time, const QLocale &locale)
{
    return timeText(time, timeSettings(locale));
}

}   // namespace datetext

// The main window's insertions at the caret.
#include "app/TForm1.h"
#include "editor/DateText.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "editor/TextBreaks.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace {

using textbreaks::kCrLf;

// The bracket pairs, each defined once.
struct Brackets {
    QStringView opening;
    QStringView closing;
};
constexpr Brackets kLenticular{u"\u3010", u"\u3011"};         // 【】
constexpr Brackets kCorner{u"\u300C", u"\u300D"};             // 「」
constexpr Brackets kWhiteCorner{u"\u300E", u"\u300F"};        // 『』
constexpr Brackets kSquare{u"[", u"]"};                       // ASCII from both menus
constexpr Brackets kFullwidthAngle{u"\uFF1C", u"\uFF1E"};     // ＜＞
constexpr Brackets kFullwidthParenthesis{u"\uFF08", u"\uFF09"};   // （）, whatever the caption shows

constexpr int kWindowFontPoints = 8;

void enclose(TForm1 &form, Brackets pair)
{
    EditSurface *memo = form.memo();
    form.bkTxt = memo->text();
    QString text = pair.opening.toString();
    text += memo->selText();
    text += pair.closing;
    memo->setSelText(text);
}

QString withBreak(QString text)
{
    text += kCrLf;
    return text;
}

void replaceSelection(TForm1 &form, const QString &text)
{
    form.bkTxt = form.memo()->text();
    form.memo()->setSelText(text);
}

qreal pointSizeOf(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

} // namespace

void TForm1::mnSentakuZengo1Click()
{
    enclose(*this, kLenticular);
}

void TForm1::mnSentakuzenngo2Click()
{
    enclose(*this, kCorner);
}

void TForm1::mnSentakuZengo5Click()
{
    enclose(*this, kWhiteCorner);
}

void TForm1::mnSentakuZengo4Click()
{
    enclose(*this, kSquare);
}

void TForm1::mnSentakuZengo6Click()
{
    enclose(*this, kFullwidthAngle);
}

void TForm1::mnSentakuZengo3Click()
{
    enclose(*this, kFullwidthParenthesis);
}

void TForm1::mnRkaigou1Click()
{
    replaceSelection(*this, kCrLf.toString());
}

void TForm1::mnRkaigyou2Click()
{
    replaceSelection(*this, withBreak(kCrLf.toString()));
}

void TForm1::mnRSentakuMojiretuSakujyoClick()
{
    replaceSelection(*this, QString());
}

void TForm1::mnuGetDayClick()
{
    bkTxt = m_memo->text();
    m_memo->setSelText(withBreak(datetext::dateText(stampClock().date(), stampLocale)));
}

void TForm1::mnuGetTimeClick()
{
    bkTxt = m_memo->text();
    m_memo->setSelText(withBreak(datetext::timeText(stampClock().time(), stampLocale)));
}

void TForm1::mnuGetDayTimeClick()
{
    bkTxt = m_memo->text();
    // The clock is read twice: for the time first, then for the date.
    QString stamp = datetext::timeText(stampClock().time(), stampLocale);
    stamp += u' ';
    stamp += datetext::dateText(stampClock().date(), stampLocale);
    stamp += kCrLf;
    m_memo->setSelText(stamp);
}

void TForm1::mnuKugiriClick()
{
    bkTxt = m_memo->text();

    // Half the memo's width in hyphens of the window's face at the memo's size.
    QFont windowFont = font();
    windowFont.setPointSizeF(pointSizeOf(Memo1->font()));
    setFont(windowFont);
    // A hyphen too small to measure counts one pixel wide.
    const int hyphen = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('-')));
    const int count = (Memo1->width() / 2) / hyphen;
    windowFont.setPointSize(kWindowFontPoints);
    setFont(windowFont);

    // The line goes in through the clipboard, which then gets its text back.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString saved = clipboard->text();
    clipboard->setText(textbreaks::toDesktop(withBreak(QString(count, QLatin1Char('-')))));
    mnuPasteClick();
    clipboard->setText(saved);
}

// The main window's line-prefix commands and the selected-line range.
#include "app/TForm1.h"
#include "editor/EditSurface.h"
#include "editor/TextTransforms.h"

#include <QCoreApplication>
#include <QPointer>


namespace {

// The prefixes, each defined once.
constexpr QStringView kIndent = u"  ";                 // two U+0020
constexpr QStringView kQuote = u">";                   // the ASCII mark, not U+FF1E
constexpr QStringView kDoubleCircle = u"\u25CE";       // ◎
constexpr QStringView kBlackCircle = u"\u25CF";        // ●
constexpr QStringView kBlackDiamond = u"\u25C6";       // ◆
constexpr QStringView kBlackSquare = u"\u25A0";        // ■
constexpr QStringView kMiddleDot = u"\u30FB";          // ・
constexpr QStringView kIndentedDot = u"\u3000\u30FB";  // ideographic space, ・
constexpr QStringView kIndentedBar = u"\u3000\u2015";  // ideographic space, ―

// How long the selected-line prefix works before the window gets its turn
// to repaint and to handle input: one frame.
constexpr qint64 kSliceNs = 16'000'000;

} // namespace

void TForm1::Memo1KeyUp()
{
    GetSelInfo();
}

void TForm1::Memo1MouseUp()
{
    GetSelInfo();
}

void TForm1::GetSelInfo()
{
    const int start = m_memo->selStart();
    ASelStart = m_memo->lineFromChar(start);
    ASelEnd = m_memo->lineFromChar(start + m_memo->selLength());
}

void TForm1::Sonyu()
{
    bkTxt = m_memo->text();
    const qint64 last = ASelEnd;
    qint64 next = ASelStart;
    if (last < next)
        return;
    const QString prefix = TabStr;
    // Between slices anything may happen: other commands change the text
    // (the run goes on with the next line number on the text they left),
    // the window closes (the program is ending: the run stops) or goes away.
    const QPointer<TForm1> alive(this);
    bool closed = false;
    const QMetaObject::Connection closing = connect(this, &TForm1::terminated, this, [&closed] { closed = true; });
    for (;;) {
        next = m_memo->prefixLines(next, last, prefix, kSliceNs);
        if (next > last)
            break;
        QCoreApplication::processEvents();
        if (!alive)
            return;   // the window and its connections are gone
        if (closed)
            break;
    }
    disconnect(closing);
}

void TForm1::AllSonyu()
{
    bkTxt = m_memo->text();
    m_memo->setText(texttransforms::prefixAfterBreaks(bkTxt, TabStr));
    m_memo->putLine(0, TabStr + m_memo->line(0));
}

namespace {

void prefixAllLines(TForm1 &form, QStringView prefix)
{
    form.TabStr = prefix.toString();
    form.ASelStart = 0;
    form.ASelEnd = form.memo()->lineCount();
    form.AllSonyu();
}

void prefixSelectedLines(TForm1 &form, QStringView prefix)
{
    form.TabStr = prefix.toString();
    form.Sonyu();
}

} // namespace

void TForm1::mnuInyoufuFukaClick()
{
    prefixAllLines(*this, kQuote);
}

void TForm1::InyoSentakuClick()
{
    prefixSelectedLines(*this, kQuote);
}

void TForm1::InsertSpaceAllClick()
{
    prefixAllLines(*this, kIndent);
}

void TForm1::InsertSpaceSelectClick()
{
    prefixSelectedLines(*this, kIndent);
}

void TForm1::mnuGyouto0SentakuClick()
{
    prefixSelectedLines(*this, kDoubleCircle);
}

void TForm1::mnuGyoutou2SentakuClick()
{
    prefixSelectedLines(*this, kBlackCircle);
}

void TForm1::mnuGyouto1SentakuClick()
{
    prefixSelectedLines(*this, kBlackDiamond);
}

void TForm1::mnuGyoutou3SentakuClick()
{
    prefixSelectedLines(*this, kBlackSquare);
}

void TForm1::mnuGyoutou5SentakuClick()
{
    prefixSelectedLines(*this, kMiddleDot);
}

void TForm1::mnuGyoutou4SentakuClick()
{
    prefixSelectedLines(*this, kIndentedDot);
}

void TForm1::mnuGyoutou6SentakuClick()
{
    prefixSelectedLines(*this, kIndentedBar);
}

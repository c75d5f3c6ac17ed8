// The main window's find and replace commands.
#include "app/TForm1.h"

#include "app/ModalDialogs.h"
#include "app/Texts.h"
#include "editor/EditSurface.h"
#include "search/SearchDialogs.h"
#include "search/SearchTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>

namespace {

// Replace All hands control back to the event loop this often.
constexpr qint64 kSliceMs = 16;

// A plain box: the application title, no icon, OK.
void showPlainMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, texts::kAppTitle, text, QMessageBox::Ok, parent);
    modal::exec(box);
}

QString presetFromSelection(const EditSurface *memo)
{
    return memo->selText().left(SearchDialog::kMaxTextLength);
}

} // namespace

void TForm1::mnuKensakuClick()
{
    wgFindText = m_memo->text();
    findWalk.restart();
    if (!FindDialog1) {
        FindDialog1 = new FindDialog(this);
        connect(FindDialog1, &FindDialog::find, this, [this] { run([this] { FindDialog1Find(); }); });
    }
    if (!FindDialog1->isVisible())
        FindDialog1->setFindText(presetFromSelection(m_memo));
    FindDialog1->popUp();
}

void TForm1::mnuTikanClick()
{
    bkTxt = m_memo->text();
    wgFindText = bkTxt;
    findWalk.restart();
    if (!ReplaceDialog1) {
        ReplaceDialog1 = new ReplaceDialog(this);
        connect(ReplaceDialog1, &ReplaceDialog::replace, this, [this] { run([this] { ReplaceDialog1Replace(); }); });
    }
    if (!ReplaceDialog1->isVisible())
        ReplaceDialog1->setFindText(presetFromSelection(m_memo));
    ReplaceDialog1->popUp();
}

void TForm1::FindDialog1Find()
{
    const QString find = FindDialog1->findText();
    const qsizetype p = findWalk.next(wgFindText, find);
    if (p < 0)
        return;
    activateWindow();
    m_memo->setFocus();
    m_memo->setSelStart(int(p));
    m_memo->setSelLength(int(find.size()));
}

void TForm1::ReplaceDialog1Replace()
{
    bkTxt = m_memo->text();
    const QString text = bkTxt;
    const QString find = ReplaceDialog1->findText();
    const QString replacement = ReplaceDialog1->replaceText();

    if (!ReplaceDialog1->replaceAll()) {
        const qsizetype p = search::firstOccurrence(text, find);
        if (p < 0) {
            showPlainMessage(ReplaceDialog1, searchtexts::kNotFound);
            return;
        }
        m_memo->setSelStart(int(p));
        m_memo->setSelLength(int(find.size()));
        m_memo->setSelText(replacement);
        return;
    }

    // The replacements are worked out on a copy and written in one step, so
    // input waits until they are done; painting goes on meanwhile.
    const QPointer<TForm1> alive(this);
    QElapsedTimer slice;
    slice.start();
    const auto serviceEvents = [&] {
        if (slice.elapsed() >= kSliceMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
        return !alive.isNull();
    };
    search::ReplaceAllResult done = search::replaceAll(text, find, replacement, serviceEvents);
    if (!alive)
        return;
    if (done.end == search::ReplaceAllResult::End::TooLong)
        throw VelkanError(searchtexts::kTooLarge);
    if (done.count == 0)
        return;

    // Only the span the replacements touched is rewritten; afterwards the
    // caret stands after the last replacement, as after the last of single ones.
    const QString span = done.takeChangedSpan(text.size());
    m_memo->setSelStart(int(done.changedFrom));
    m_memo->setSelLength(int(done.changedTo - done.changedFrom));
    m_memo->setSelText(span);
    if (done.caret != done.changedFrom + span.size()) {
        m_memo->setSelStart(int(done.caret));
        m_memo->setSelLength(0);
    }

    // The summary would stand behind a window that stays on top.
    const bool front = action(QStringLiteral("mnuFront"))->isChecked();
    if (front)
        setTopmost(false);
    showPlainMessage(ReplaceDialog1, searchtexts::kReplacedCount.arg(done.count));
    if (front)
        setTopmost(true);
}

/*
 * Find and replace over the memo. Opening either dialog copies the memo's text into the find
 * snapshot and restarts the walk. Each dialog is made on first use and kept, with its signal
 * connected once and run inside failure::guard. Find Next searches that snapshot, not the live
 * text. Each Replace click takes the undo snapshot and works on the current text: it either
 * replaces the first occurrence there or goes to replaceAll, which works out every replacement on
 * a copy and then writes the changed span into the memo in one selection replacement.
 */
#include "search/SearchController.h"

#include "common/AppTexts.h"
#include "common/FailureBoundary.h"
#include "common/MessageBox.h"
#include "common/WindowStacking.h"
#include "editor/EditSurface.h"
#include "editor/UndoSnapshot.h"
#include "search/SearchDialogs.h"
#include "search/SearchTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {

// Replace All hands control back to the event loop this often.
constexpr qint64 kSliceMs = 16;

// A plain box: the application title, no icon, OK.
void showPlainMessage(QWidget *parent, const QString &text)
{
    messagebox::tell(parent, texts::kAppTitle, text, messagebox::Icon::None);
}

// Cut to the same limit the dialog's fields use, so a long selection presets only its head.
QString presetFromSelection(const EditSurface &memo)
{
    return memo.selectedText().left(SearchDialog::kMaxTextLength);
}

}   // namespace

SearchController::SearchController(EditSurface &memo, UndoSnapshot &snapshot, QWidget &window,
                                   const QAction &onTopTick, QObject *parent)
    : QObject(parent), m_memo(memo), m_snapshot(snapshot), m_window(window), m_onTopTick(onTopTick)
{
}

void SearchController::openFind()
{
    // Edits made while the dialog stays open are not seen by Find Next until it is opened again;
    // restarting the walk forgets the positions already found.
    m_findSnapshot = m_memo.text();
    m_findWalk.restart();
    // The connection is made only when the dialog is made, so each click calls findNext once,
    // however often the dialog is reopened.
    if (!m_findDialog) {
        m_findDialog = new FindDialog(&m_window);
        connect(m_findDialog, &FindDialog::find, this, [this] { failure::guard(&m_window, [this] { findNext(); }); });
    }
    // A dialog already showing keeps what the user typed in it.
    if (!m_findDialog->isVisible())
        m_findDialog->setFindText(presetFromSelection(m_memo));
    m_findDialog->popUp();
}

void SearchController::openReplace()
{
    m_snapshot.take(m_memo);
    m_findSnapshot = m_memo.text();
    m_findWalk.restart();
    if (!m_replaceDialog) {
        m_replaceDialog = new ReplaceDialog(&m_window);
        connect(m_replaceDialog, &ReplaceDialog::replace, this,
                [this] { failure::guard(&m_window, [this] { replace(); }); });
    }
    if (!m_replaceDialog->isVisible())
        m_replaceDialog->setFindText(presetFromSelection(m_memo));
    m_replaceDialog->popUp();
}

void SearchController::findNext()
{
    const QString find = m_findDialog->findText();
    // A negative result leaves the selection and focus untouched.
    const qsizetype p = m_findWalk.next(m_findSnapshot, find);
    if (p < 0)
        return;
    m_window.activateWindow();
    m_memo.setFocus();
    m_memo.setSelectionStart(int(p));
    m_memo.setSelectionLength(int(find.size()));
}

void SearchController::replace()
{
    // Taken on every click, before the memo changes, including clicks that find nothing.
    m_snapshot.take(m_memo);
    const QString text = m_memo.text();
    const QString find = m_replaceDialog->findText();
    const QString replacement = m_replaceDialog->replaceText();

    if (m_replaceDialog->replaceAll()) {
        replaceAll(text, find, replacement);
        return;
    }
    // Always the first occurrence in the current text, not the one after the caret. For "aXbX"
    // with find "X", the first click replaces at 1; the next click replaces the X at 3, provided
    // the replacement contains no X.
    const qsizetype p = search::firstOccurrence(text, find);
    if (p < 0) {
        showPlainMessage(m_replaceDialog, searchtexts::kNotFound);
        return;
    }
    m_memo.setSelectionStart(int(p));
    m_memo.setSelectionLength(int(find.size()));
    m_memo.replaceSelection(replacement);
}

void SearchController::replaceAll(const QString &text, const QString &find, const QString &replacement)
{
    // The replacements are worked out on a copy and written in one step, so
    // input waits until they are done; painting goes on meanwhile.
    const QPointer<SearchController> alive(this);
    QElapsedTimer slice;
    slice.start();
    const auto serviceEvents = [&] {
        if (slice.elapsed() >= kSliceMs) {
            // Clicks and keys wait in the queue while other events, such as painting, are handled.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
        return !alive.isNull();
    };
    search::ReplaceAllResult done = search::replaceAll(text, find, replacement, serviceEvents);
    if (!alive)
        return;
    // Thrown from inside the guard that runs replace(); the memo is not changed.
    if (done.end == search::ReplaceAllResult::End::TooLong)
        throw VelkanError(searchtexts::kTooLarge);
    if (done.count == 0)
        return;

    // Only the span the replacements touched is rewritten; afterwards the
    // caret stands after the last replacement, as after the last of single ones.
    const QString span = done.takeChangedSpan(text.size());
    // Selecting the touched range and replacing it writes every replacement in one edit.
    m_memo.setSelectionStart(int(done.changedFrom));
    m_memo.setSelectionLength(int(done.changedTo - done.changedFrom));
    m_memo.replaceSelection(span);
    // When the replacement leaves the caret somewhere other than the spot the result names, the
    // caret is moved there with nothing selected.
    if (done.caret != done.changedFrom + span.size()) {
        m_memo.setSelectionStart(int(done.caret));
        m_memo.setSelectionLength(0);
    }

    // The summary would stand behind a window that stays on top.
    const bool front = m_onTopTick.isChecked();
    // Stay-on-top is dropped only while the summary is shown and is restored after it closes.
    if (front)
        stacking::setStaysOnTop(m_window, false);
    showPlainMessage(m_replaceDialog, searchtexts::kReplacedCount.arg(done.count));
    if (front)
        stacking::setStaysOnTop(m_window, true);
}

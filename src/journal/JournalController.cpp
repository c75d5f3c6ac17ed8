#include "journal/JournalController.h"

#include "common/AppTexts.h"
#include "common/MessageBox.h"
#include "common/RegularFile.h"
#include "common/RewriteRecord.h"
#include "document/DocumentController.h"
#include "editor/EditSurface.h"
#include "editor/TextBreaks.h"
#include "editor/TextStore.h"
#include "journal/JournalFolder.h"
#include "journal/JournalTexts.h"

#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <optional>

namespace t = journaltexts;
using journalformat::Parsed;

namespace {

// A plain notice in the program's own box: its title, a warning, OK.
void tell(QWidget *parent, const QString &text)
{
    messagebox::tell(parent, texts::kAppTitle, text, messagebox::Icon::Warning);
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first line with something on it, shortened: it tells one recovered
// memo from another.
QString firstLine(const QString &text)
{
    constexpr qsizetype kShown = 40;
    const QStringView line = textbreaks::beforeFirstBreak(QStringView(text).trimmed());
    return line.size() > kShown ? line.left(kShown).toString() + QStringLiteral("…") : line.toString();
}

QString question(const Parsed &parsed, const QString &asideName, qsizetype othersWaiting)
{
    const journalformat::Document &d = parsed.document;
    QString text = t::kRestoreQuestion.arg(
        d.path.isEmpty() ? t::kNoFile : d.path,
        QDateTime::fromMSecsSinceEpoch(d.writtenMs).toLocalTime().toString(t::kTimeFormat),
        QString::number(TextStore(parsed.text).sizeWithoutBreaks()), firstLine(parsed.text));
    if (parsed.damagedTail)
        text += t::kDamagedTail.arg(asideName);
    if (othersWaiting > 0)
        text += t::kMoreWaiting.arg(othersWaiting);
    return text;
}

// A journal is a regular file of the folder's own, never a link, and no
// larger than the biggest a memo makes; anything else is not read. One that
// is not the user's own is not read either: `distrust` says why.
std::optional<QByteArray> readJournal(const QString &path, Distrust &distrust)
{
    QByteArray bytes;
    const std::optional<regularfile::Failure> failed = regularfile::read(
        path, bytes, {.followLinks = false, .maxBytes = journalformat::kMostBytes, .usersOwnOnly = true});
    distrust = failed ? failed->distrust : Distrust::None;
    if (failed)
        return std::nullopt;
    return bytes;
}

QString distrustReason(Distrust distrust)
{
    switch (distrust) {
    case Distrust::SymbolicLink:
        return t::kFolderIsALink;
    case Distrust::OtherOwner:
        return t::kFolderOfAnotherUser;
    case Distrust::OthersMayWrite:
    case Distrust::None:
        break;
    }
    return t::kFolderOthersMayWrite;
}

// A file of the folder that may not be used, put aside: its line in the
// message that says so.
QString setAsideUntrusted(const QString &path, const QString &aside, const QString &reason)
{
    return t::kUntrustedLine.arg(aside.isEmpty() ? t::kCannotRestoreInPlace.arg(path) : aside, reason);
}

// How the memo's file stands. A save in place of this memo that the end of
// its program cut short was finished at this start: the file is as that
// save left it, no other program's change.
std::optional<fileidentity::Identity> identityNow(const journalformat::Document &document,
                                                  const std::vector<fileidentity::Identity> &mended)
{
    if (!document.identity)
        return std::nullopt;
    const std::optional<fileidentity::Identity> now = fileidentity::of(document.path);
    const auto sameFile = [](const fileidentity::Identity &a, const fileidentity::Identity &b) {
        return a.device == b.device && a.inode == b.inode;
    };
    if (now && sameFile(*now, *document.identity)
        && std::any_of(mended.begin(), mended.end(), [&](const fileidentity::Identity &m) { return m == *now; }))
        return now;
    return document.identity;
}

}   // namespace

JournalController::JournalController(EditSurface &memo, DocumentController &documents, QWidget &window,
                                     const QString &folder, QObject *parent)
    : QObject(parent), m_memo(memo), m_documents(documents), m_window(window),
      m_folder(std::make_unique<JournalFolder>(folder))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] { handOver(recordDue()); });
    // A record that failed (a full disk, say) is tried again until one
    // succeeds, typing or not: space may come back while nobody types.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (recordDue())
            handOver(true);
    });
    connect(&memo, &EditSurface::edited, this, &JournalController::noteEdit);
    connect(&memo, &EditSurface::modifiedChanged, this, &JournalController::noteModified);

    m_folderError = m_folder->open();
    if (m_folderError != 0)
        return;
    m_documents.setRewriteRecords(m_folder->path());
    m_writer = std::make_unique<JournalWriter>(m_folder->ownJournal(), [this](JournalWriter::Event event, int error) {
        QMetaObject::invokeMethod(
            this, [this, event, error] { heard(event, error); }, Qt::QueuedConnection);
    });
    // The writer's copy begins as the memo is now.
    if (m_memo.textLength() > 0)
        m_writer->resync(m_memo.sharedText());
}

JournalController::~JournalController()
{
    // The writer finishes what it was given; the memo may be gone already.
    m_writer.reset();
}

QString JournalController::journalPath() const
{
    return m_writer ? m_writer->path() : QString();
}

JournalWriter::Stats JournalController::writerStats() const
{
    return m_writer ? m_writer->stats() : JournalWriter::Stats{};
}

// --- following the memo -------------------------------------------------------

void JournalController::noteEdit(int position, int removed, const QString &inserted)
{
    m_pending.push_back({position, removed, inserted});
    m_changedSinceSettled = true;
    m_unrecorded = true;
    // Started by the first change, not restarted by the others: while typing
    // goes on, a record still follows every kDelayMs.
    if (!m_delay.isActive())
        m_delay.start();
}

void JournalController::noteModified(bool modified)
{
    if (modified)
        return;
    // Saved, cleared or replaced by a file: nothing is left to keep.
    handOver(false);
    m_changedSinceSettled = false;
    m_unrecorded = false;
    if (m_writer)
        m_writer->remove();
}

bool JournalController::recordDue() const
{
    return m_memo.modified() && m_changedSinceSettled;
}

journalformat::Document JournalController::currentDocument() const
{
    const DocumentState &state = m_documents.state();
    journalformat::Document document;
    document.writtenMs = QDateTime::currentMSecsSinceEpoch();
    document.caption = state.caption;
    document.path = state.path;
    document.encoding = state.encoding;
    document.identity = state.identity;
    document.selectionStart = m_memo.selectionStart();
    document.selectionLength = m_memo.selectionLength();
    return document;
}

void JournalController::handOver(bool record)
{
    m_delay.stop();
    if (!m_writer) {
        m_pending.clear();
        if (record)
            reportCannotRecord(m_folderError);
        return;
    }
    if (m_pending.empty() && !record)
        return;
    // Only the changes and a few short strings change hands: nothing here
    // grows with the memo.
    JournalWriter::Batch batch;
    batch.changes = std::exchange(m_pending, {});
    batch.expectedSize = m_memo.textLength();
    if (record) {
        batch.record = currentDocument();
        m_unrecorded = false;
    }
    m_writer->post(std::move(batch));
}

void JournalController::recordSoon()
{
    if (m_delay.isActive())
        handOver(recordDue());
}

bool JournalController::recordAndKeep()
{
    if (!m_pending.empty() || (m_unrecorded && recordDue()))
        handOver(recordDue());
    if (!m_writer)
        return !recordDue();
    if (m_writer->wait())
        return true;
    if (!m_writer->outOfStep())
        return false;
    resyncWriter();
    return m_writer->wait();
}

void JournalController::discard()
{
    m_delay.stop();
    m_pending.clear();
    m_changedSinceSettled = false;
    m_unrecorded = false;
    if (m_writer) {
        m_writer->remove();
        m_writer->wait();
    }
}

void JournalController::heard(JournalWriter::Event event, int error)
{
    switch (event) {
    case JournalWriter::Event::Written:
        m_failureShown = false;
        m_retry.stop();
        break;
    case JournalWriter::Event::WriteFailed:
        m_retry.start();
        reportCannotRecord(error);
        break;
    case JournalWriter::Event::OutOfStep:
        if (m_writer->outOfStep())
            resyncWriter();
        break;
    }
}

void JournalController::resyncWriter()
{
    // Never seen, but never trusted blindly either: the writer gets the
    // whole text once, and records it when a record is due.
    m_pending.clear();
    m_writer->resync(m_memo.sharedText());
    m_unrecorded = true;
    handOver(recordDue());
}

void JournalController::reportCannotRecord(int error)
{
    // Once, until a record succeeds again: typing goes on meanwhile.
    if (std::exchange(m_failureShown, true))
        return;
    tell(&m_window, t::kCannotRecord.arg(m_folder->path(), systemMessage(error)));
}

// --- at start -----------------------------------------------------------------

QStringList JournalController::finishInterruptedSaves(std::vector<fileidentity::Identity> &mended)
{
    QStringList untrusted;
    QStringList finished;
    for (const QString &record : rewriterecord::inFolder(m_folder->path())) {
        std::optional<rewriterecord::Found> found = rewriterecord::Found::take(record);
        if (!found)
            continue;   // a running program's save
        const auto setAside = [&untrusted, &record](const QString &reason) {
            untrusted.append(setAsideUntrusted(record, JournalFolder::putAsideUntrusted(record), reason));
        };
        if (m_folder->othersCouldWrite()) {
            setAside(t::kInAnOpenFolder);
            continue;
        }
        const rewriterecord::Outcome outcome = found->finish();
        switch (outcome.kind) {
        case rewriterecord::Outcome::Kind::Finished:
            finished.append(outcome.target);
            if (const std::optional<fileidentity::Identity> now = fileidentity::of(outcome.target))
                mended.push_back(*now);
            break;
        case rewriterecord::Outcome::Kind::AlreadyWhole:
        case rewriterecord::Outcome::Kind::Gone:
            break;
        case rewriterecord::Outcome::Kind::Failed:
            tell(&m_window, t::kRewriteNotFinished.arg(outcome.target.isEmpty() ? record : outcome.target,
                                                       systemMessage(outcome.error)));
            break;
        case rewriterecord::Outcome::Kind::Damaged:
            setAside(t::kRecordDamaged);
            break;
        case rewriterecord::Outcome::Kind::Untrusted:
            setAside(distrustReason(outcome.distrust));
            break;
        }
    }
    if (!finished.isEmpty())
        tell(&m_window, t::kRewriteFinished.arg(finished.join(u'\n')));
    return untrusted;
}

void JournalController::offerRecovered()
{
    if (m_folder->distrust() != Distrust::None) {
        // Told now, once, before anything is typed; the memo works on
        // without a journal.
        m_failureShown = true;
        tell(&m_window, t::kUntrustedFolder.arg(m_folder->path(), distrustReason(m_folder->distrust())));
        return;
    }
    // Before anything else: a save cut short half-way is finished.
    std::vector<fileidentity::Identity> mended;
    QStringList untrusted = finishInterruptedSaves(mended);
    const auto tellUntrusted = [this, &untrusted] {
        if (!untrusted.isEmpty())
            tell(&m_window, t::kUntrustedRecords.arg(m_folder->path(), untrusted.join(u'\n')));
    };
    int error = 0;
    std::vector<std::unique_ptr<JournalFolder::Orphan>> orphans = m_folder->takeOrphans(&error);
    if (error != 0) {
        tellUntrusted();
        tell(&m_window, t::kCannotReadFolder.arg(m_folder->path(), systemMessage(error)));
        return;
    }

    struct Found {
        std::unique_ptr<JournalFolder::Orphan> orphan;
        Parsed parsed;
    };
    std::vector<Found> found;
    QStringList damaged;
    for (std::unique_ptr<JournalFolder::Orphan> &orphan : orphans) {
        // Nothing another user could have written is offered: not from a
        // folder that was open to others, not a journal that is not the
        // user's own.
        if (m_folder->othersCouldWrite()) {
            untrusted.append(setAsideUntrusted(orphan->journal(), orphan->putAsideUntrusted(), t::kInAnOpenFolder));
            continue;
        }
        Distrust distrust = Distrust::None;
        const std::optional<QByteArray> bytes = readJournal(orphan->journal(), distrust);
        if (distrust != Distrust::None) {
            untrusted.append(setAsideUntrusted(orphan->journal(), orphan->putAsideUntrusted(), distrustReason(distrust)));
            continue;
        }
        Parsed parsed;
        parsed.status = Parsed::Status::Damaged;   // unreadable
        if (bytes)
            parsed = journalformat::parse(*bytes);
        if (parsed.status == Parsed::Status::Restorable) {
            found.push_back({std::move(orphan), std::move(parsed)});
            continue;
        }
        // Never deleted: what cannot be read here may still be read by hand.
        const QString aside = orphan->putAside();
        damaged.append(aside.isEmpty() ? t::kCannotRestoreInPlace.arg(orphan->journal()) : aside);
    }
    tellUntrusted();
    if (!damaged.isEmpty())
        tell(&m_window, t::kCannotRestore.arg(damaged.join(u'\n')));

    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.parsed.document.writtenMs > b.parsed.document.writtenMs;
    });
    bool restored = false;
    for (qsizetype i = 0; i < qsizetype(found.size()); ++i) {
        auto &[orphan, parsed] = found[size_t(i)];
        if (restored) {
            orphan->keep();
            continue;
        }
        const qsizetype others = qsizetype(found.size()) - i - 1;
        const messagebox::Answer answer = messagebox::confirm(&m_window, question(parsed, orphan->asideName(), others));
        if (answer == messagebox::Answer::Cancel) {
            orphan->keep();
            continue;
        }
        if (answer == messagebox::Answer::Yes) {
            const journalformat::Document &d = parsed.document;
            m_documents.adoptRecovered({parsed.text, d.caption, d.path, d.encoding, identityNow(d, mended)});
            m_memo.setSelectionStart(d.selectionStart);
            m_memo.setSelectionLength(d.selectionLength);
            m_changedSinceSettled = true;
            m_unrecorded = true;
            restored = true;
            // The old journal goes only once this program's own holds the text.
            if (!recordAndKeep()) {
                orphan->keep();
                continue;
            }
        }
        if (parsed.damagedTail)
            orphan->putAside();
        else
            orphan->remove();
    }
}

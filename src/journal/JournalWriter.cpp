/*
 * Runs each journal operation as a task on the serial queue, so the text copy, the open descriptor
 * and the byte counters change on one thread at a time. post() applies a batch's changes to the
 * copy and checks its length; when the batch carries a document, record() either writes the whole
 * text to a fresh file or appends the pending edits and a document record at the known end of the
 * file. A mismatch or a failed write sets m_wholeTextDue, so the next record starts again from a
 * whole text.
 */
#include "journal/JournalWriter.h"

#include "common/FileWriting.h"
#include "common/NativePath.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Edits are appended until they outgrow the whole text (and this much).
constexpr qint64 kEditBytesBeforeRewrite = 256 * 1024;

}   // namespace

JournalWriter::JournalWriter(QString path, Listener listener) : m_path(std::move(path)), m_listener(std::move(listener))
{
}

JournalWriter::~JournalWriter()
{
    // Blocks until every queued task has run, so none is left for m_queue's destructor.
    m_queue.wait();
}

void JournalWriter::post(Batch batch)
{
    m_queue.post([this, batch = std::move(batch)]() mutable { apply(batch); });
}

void JournalWriter::resync(TextStore text)
{
    m_queue.post([this, text = std::move(text)]() mutable {
        m_text = std::move(text);
        // The snapshot becomes the copy: in step again, and since pending edits were made against
        // the old copy they go, and the next record writes the whole text.
        m_inStep = true;
        m_wholeTextDue = true;
        m_unwritten.clear();
    });
}

void JournalWriter::remove()
{
    m_queue.post([this] { removeFile(); });
}

bool JournalWriter::wait()
{
    bool ok = false;
    // The task runs before m_queue.wait() returns, so the local it writes is still alive.
    m_queue.post([this, &ok] { ok = m_inStep && !m_failed; });
    m_queue.wait();
    return ok;
}

JournalWriter::Stats JournalWriter::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void JournalWriter::apply(Batch &batch)
{
    for (Change &change : batch.changes) {
        // Once out of step, the rest of the batch is skipped; only resync() sets m_inStep again.
        if (!m_inStep)
            break;
        // A position equal to the size is an insertion at the end.
        if (change.position < 0 || change.position > m_text.size()) {
            m_inStep = false;
            break;
        }
        // The edit surface counts a removed line break as one character;
        // the copy holds it as CR LF.
        const qsizetype units = m_text.unitsOfCharacters(change.position, change.removedCharacters);
        m_text.replace(change.position, units, change.inserted);
        // Edits are kept only when they can be appended; otherwise the next record writes the
        // whole text anyway.
        if (m_file.isOpen() && !m_wholeTextDue)
            m_unwritten.push_back({change.position, units, std::move(change.inserted)});
    }
    // Catches changes lost or miscounted: a copy of 10 units against an expectedSize of 11 marks
    // it out of step.
    if (m_inStep && m_text.size() != batch.expectedSize)
        m_inStep = false;
    if (!m_inStep) {
        // Nothing is written from a copy that may be wrong; the memo's text
        // comes in whole, and a whole text is written after it.
        m_unwritten.clear();
        m_wholeTextDue = true;
        {
            std::lock_guard lock(m_mutex);
            ++m_stats.outOfStep;
        }
        m_listener(Event::OutOfStep, 0);
        return;
    }
    if (batch.record)
        record(*batch.record);
}

void JournalWriter::record(const journalformat::Document &document)
{
    QElapsedTimer clock;
    clock.start();
    // Appended bytes are measured against max(256 KiB, whole text): a 100000-byte whole text is
    // rewritten after 262144 bytes of edits, a 1000000-byte one after 1000000.
    const bool rewrite = !m_file.isOpen() || m_wholeTextDue || m_editBytes > std::max(kEditBytesBeforeRewrite, m_wholeTextBytes);
    const bool ok = rewrite ? writeWholeText(document) : appendEdits(document);
    // errno is read at once, before the locking and the listener can change it.
    const int error = ok ? 0 : errno;
    m_failed = !ok;
    {
        std::lock_guard lock(m_mutex);
        (rewrite ? m_stats.wholeTexts : m_stats.appends) += ok ? 1 : 0;
        m_stats.lastWriteNs = clock.nsecsElapsed();
        m_stats.fileBytes = m_fileBytes;
    }
    m_listener(ok ? Event::Written : Event::WriteFailed, error);
}

bool JournalWriter::writeWholeText(const journalformat::Document &document)
{
    qint64 length = 0;
    FileDescriptor file = filewriting::writePrivateFile(
        m_path, m_path + QStringLiteral(".new"), [&](const filewriting::ByteSink &write) {
            const auto sink = [&write, &length](QByteArrayView bytes) {
                if (!write(bytes))
                    return false;
                // length counts every byte passed on, so it ends as the file's size and the offset
                // of the first append.
                length += bytes.size();
                return true;
            };
            journalformat::TextRecordWriter text(m_text.size(), sink);
            return sink(journalformat::header()) && sink(journalformat::documentRecord(document))
                   && m_text.forEachChunk(0, m_text.size(), [&text](QStringView chunk) { return text.add(chunk); })
                   && text.finish();
        });
    if (!file.isOpen())
        return false;
    // The old journal's descriptor goes; appends go to the new one.
    m_file = std::move(file);
    m_fileBytes = m_wholeTextBytes = length;
    m_editBytes = 0;
    m_wholeTextDue = false;
    m_unwritten.clear();
    return true;
}

bool JournalWriter::appendEdits(const journalformat::Document &document)
{
    QByteArray bytes;
    if (!m_unwritten.empty())
        bytes = journalformat::editsRecord(m_unwritten);
    bytes += journalformat::documentRecord(document);
    // Written at m_fileBytes, the end of the last good record, then flushed to disk before the
    // batch counts as written.
    if (!filewriting::writeAllAt(m_file.get(), bytes, off_t(m_fileBytes)) || !filewriting::syncData(m_file.get())) {
        // A record cut short would hide every later one: it goes, and the
        // next write begins a new file.
        const int error = errno;
        // When truncating fails the descriptor is closed, so the next record sees no open file and
        // writes a whole new one.
        if (::ftruncate(m_file.get(), off_t(m_fileBytes)) != 0)
            m_file.reset();
        m_wholeTextDue = true;
        // Restored for record(), which reads errno after this returns.
        errno = error;
        return false;
    }
    m_fileBytes += bytes.size();
    m_editBytes += bytes.size();
    m_unwritten.clear();
    return true;
}

void JournalWriter::removeFile()
{
    // Closes the descriptor before unlinking the journal and any leftover .new file; the reset
    // counters and m_wholeTextDue make a later record write a whole text.
    m_file.reset();
    ::unlink(nativepath::encode(m_path).constData());
    ::unlink(nativepath::encode(m_path + QStringLiteral(".new")).constData());
    m_fileBytes = m_wholeTextBytes = m_editBytes = 0;
    m_wholeTextDue = true;
    m_unwritten.clear();
    m_failed = false;
}

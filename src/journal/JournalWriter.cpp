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

JournalWriter::JournalWriter(QString path, Listener listener)
    : m_path(std::move(path)), m_listener(std::move(listener)), m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    push(Stop{});
    m_thread.join();
}

void JournalWriter::push(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void JournalWriter::post(Batch batch)
{
    push(std::move(batch));
}

void JournalWriter::resync(TextStore text)
{
    push(Resync{std::move(text)});
}

void JournalWriter::remove()
{
    push(Remove{});
}

bool JournalWriter::wait()
{
    bool ok = false;
    bool done = false;
    push(Barrier{&ok, &done});
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&done] { return done; });
    return ok;
}

JournalWriter::Stats JournalWriter::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void JournalWriter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (std::holds_alternative<Stop>(job))
            return;
        if (auto *batch = std::get_if<Batch>(&job)) {
            apply(*batch);
        } else if (auto *resync = std::get_if<Resync>(&job)) {
            m_text = std::move(resync->text);
            m_inStep = true;
            m_wholeTextDue = true;
            m_unwritten.clear();
        } else if (std::holds_alternative<Remove>(job)) {
            removeFile();
        } else if (auto *barrier = std::get_if<Barrier>(&job)) {
            std::lock_guard lock(m_mutex);
            *barrier->ok = m_inStep && !m_failed;
            *barrier->done = true;
            m_finished.notify_all();
        }
    }
}

void JournalWriter::apply(Batch &batch)
{
    for (Change &change : batch.changes) {
        if (!m_inStep)
            break;
        if (change.position < 0 || change.position > m_text.size()) {
            m_inStep = false;
            break;
        }
        // The edit surface counts a removed line break as one character;
        // the copy holds it as CR LF.
        const qsizetype units = m_text.unitsOfCharacters(change.position, change.removedCharacters);
        m_text.replace(change.position, units, change.inserted);
        if (m_file.isOpen() && !m_wholeTextDue)
            m_unwritten.push_back({change.position, units, std::move(change.inserted)});
    }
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
    const bool rewrite = !m_file.isOpen() || m_wholeTextDue || m_editBytes > std::max(kEditBytesBeforeRewrite, m_wholeTextBytes);
    const bool ok = rewrite ? writeWholeText(document) : appendEdits(document);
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
    const QByteArray name = nativepath::encode(m_path + QStringLiteral(".new"));
    FileDescriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.isOpen())
        return false;
    qint64 offset = 0;
    const auto sink = [fd = file.get(), &offset](QByteArrayView bytes) {
        if (!filewriting::writeAllAt(fd, bytes, off_t(offset)))
            return false;
        offset += bytes.size();
        return true;
    };
    journalformat::TextRecordWriter text(m_text.size(), sink);
    const bool ok = sink(journalformat::header()) && sink(journalformat::documentRecord(document))
                    && m_text.forEachChunk(0, m_text.size(), [&text](QStringView chunk) { return text.add(chunk); })
                    && text.finish() && ::fsync(file.get()) == 0
                    && ::rename(name.constData(), nativepath::encode(m_path).constData()) == 0;
    if (!ok) {
        const int error = errno;
        file.reset();
        ::unlink(name.constData());
        errno = error;
        return false;
    }
    filewriting::syncFolderOf(m_path);
    // The old journal's descriptor goes; appends go to the new one.
    m_file = std::move(file);
    m_fileBytes = m_wholeTextBytes = offset;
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
    if (!filewriting::writeAllAt(m_file.get(), bytes, off_t(m_fileBytes)) || ::fdatasync(m_file.get()) != 0) {
        // A record cut short would hide every later one: it goes, and the
        // next write begins a new file.
        const int error = errno;
        if (::ftruncate(m_file.get(), off_t(m_fileBytes)) != 0)
            m_file.reset();
        m_wholeTextDue = true;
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
    m_file.reset();
    ::unlink(nativepath::encode(m_path).constData());
    ::unlink(nativepath::encode(m_path + QStringLiteral(".new")).constData());
    m_fileBytes = m_wholeTextBytes = m_editBytes = 0;
    m_wholeTextDue = true;
    m_unwritten.clear();
    m_failed = false;
}

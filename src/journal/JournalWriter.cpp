#include "journal/JournalWriter.h"

#include <QElapsedTimer>
#include "common/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Edits are appended until they outgrow the whole text (and this much).
constexpr qint64 kEditBytesBeforeRewrite = 256 * 1024;

QByteArray native(const QString &path)
{
    return nativepath::encode(path);
}

bool writeAll(int fd, QByteArrayView bytes, qint64 offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        done += wrote;
    }
    return true;
}

void syncFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

JournalWriter::JournalWriter(QString path, Listener listener)
    : m_path(std::move(path)), m_listener(std::move(listener)), m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    push(Stop{});
    m_thread.join();
    closeFile();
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

void JournalWriter::resync(QString text)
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
            m_text = SharedText(resync->text);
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
        if (m_fd >= 0 && !m_wholeTextDue)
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
    const bool rewrite = m_fd < 0 || m_wholeTextDue || m_editBytes > std::max(kEditBytesBeforeRewrite, m_wholeTextBytes);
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
    const QString fresh = m_path + QStringLiteral(".new");
    const QByteArray name = native(fresh);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qint64 offset = 0;
    const auto sink = [fd, &offset](QByteArrayView bytes) {
        if (!writeAll(fd, bytes, offset))
            return false;
        offset += bytes.size();
        return true;
    };
    journalformat::TextRecordWriter text(m_text.size(), sink);
    const bool ok = sink(journalformat::header()) && sink(journalformat::documentRecord(document))
                    && m_text.forEachPiece([&text](QStringView piece) { return text.add(piece); })
                    && text.finish() && ::fsync(fd) == 0
                    && ::rename(name.constData(), native(m_path).constData()) == 0;
    if (!ok) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = error;
        return false;
    }
    syncFolderOf(m_path);
    closeFile();
    m_fd = fd;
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
    if (!writeAll(m_fd, bytes, m_fileBytes) || ::fdatasync(m_fd) != 0) {
        // A record cut short would hide every later one: it goes, and the
        // next write begins a new file.
        const int error = errno;
        if (::ftruncate(m_fd, off_t(m_fileBytes)) != 0)
            closeFile();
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
    closeFile();
    ::unlink(native(m_path).constData());
    ::unlink(native(m_path + QStringLiteral(".new")).constData());
    m_fileBytes = m_wholeTextBytes = m_editBytes = 0;
    m_wholeTextDue = true;
    m_unwritten.clear();
    m_failed = false;
}

void JournalWriter::closeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

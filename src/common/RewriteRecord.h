#pragma once

#include "common/FileDescriptor.h"
#include "common/Ownership.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

// A file written in place (one with several hard links, or in a folder
// where no new file may be made) has its old bytes overwritten where they
// stand: a program killed half-way would leave it half new, half old. So,
// before the first old byte is touched, the whole new content is kept,
// synced, in the program's private folder with the file's name and
// identity; the next start finishes the write from that record.
//
//   <id>.rewrite        a record, complete and synced, held (locked) while
//                       its write goes on
//   <id>.rewrite.new    a record still being written: its file was not
//                       touched yet
namespace rewriterecord {

// The record of a write in place under way; it goes once the write is
// done (remove()), and stays for the next start if the program ends first.
class Kept {
public:
    // Keeps `bytes`, the new content of `target` (the file as the system
    // names it, links followed), which now stands as `old`. Nothing, with
    // errno set, when the record could not be kept whole.
    static std::optional<Kept> keep(const QString &folder, const QByteArray &target, const struct stat &old,
                                    QByteArrayView bytes);
    ~Kept();
    Kept(Kept &&) = default;
    Kept &operator=(Kept &&) = default;
    // The write is done and on disk.
    void remove();

private:
    Kept(QByteArray record, FileDescriptor held) : m_record(std::move(record)), m_held(std::move(held)) {}
    QByteArray m_record;
    FileDescriptor m_held;
};

// The records in `folder` (full paths), oldest name first. A record that
// a killed program did not finish writing is removed on the way, unless a
// running program still writes it.
QStringList inFolder(const QString &folder);

// What finish() found and did.
struct Outcome {
    enum class Kind {
        Finished,       // the file was left half-written, and is whole now
        AlreadyWhole,   // the write had ended: nothing to do
        Gone,           // the file is gone or is another one now: left alone
        Failed,         // the file could not be written (`error`): the record stays
        Damaged,        // the record cannot be read whole: not used
        Untrusted,      // the record is not the user's own (`distrust`): not used
    };
    Kind kind;
    QString target;   // the file, where the record could be read
    int error = 0;
    Distrust distrust = Distrust::None;
};

// A record left by a program that ended, held (locked) by this one.
class Found {
public:
    // Nothing when a running program holds the record (or it is gone).
    static std::optional<Found> take(const QString &record);
    const QString &record() const { return m_record; }
    // Finishes the write the record was kept for, if the file was left
    // half-written. The record goes, unless the file could not be written
    // or the record may not be used: those stay for the caller.
    Outcome finish();

private:
    Found(QString record, FileDescriptor held) : m_record(std::move(record)), m_held(std::move(held)) {}
    QString m_record;
    FileDescriptor m_held;
};

// A record is this header, then the `size` new bytes of `target`, which
// stood as `old` when the write began. parse() reads one back: nothing when
// the bytes are no whole record.
QByteArray header(const QByteArray &target, const struct stat &old, qint64 size);
struct Parsed {
    QByteArray target;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 oldSize = 0;
    QByteArrayView bytes;   // within the parsed record
};
std::optional<Parsed> parse(QByteArrayView record);

}   // namespace rewriterecord

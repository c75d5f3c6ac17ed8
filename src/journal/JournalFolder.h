#pragma once

#include "common/FileDescriptor.h"
#include "common/Ownership.h"

#include <QString>

#include <memory>
#include <sys/types.h>
#include <vector>

// The folder that holds the journals. Each running program holds a lock on
// a file of its own there (flock, released by the system however the
// program ends), so a journal whose lock can be taken belongs to a program
// that is gone: an orphan, to be offered back. A lock, not a process id
// that may since belong to another program.
//
//   <id>.lock                      the owner's lock
//   <id>.journal                   its journal
//   <id>.journal.new               its next whole text, until renamed over the journal
//   <id>.journal.damaged-<time>    a journal that could not be read, kept aside
//   <name>.untrusted-<time>        a journal or another record that someone
//                                  else could have written, kept aside
//
// The folder must be the user's own (see Distrust): a folder of another's
// or a link is not used at all, and from a folder of the user's that
// others could write, nothing that was there is used.
class JournalFolder {
public:
    explicit JournalFolder(QString path);
    ~JournalFolder();
    JournalFolder(const JournalFolder &) = delete;
    JournalFolder &operator=(const JournalFolder &) = delete;

    const QString &path() const { return m_path; }

    // Makes the folder (mode 0700, the user's only) when it is missing,
    // narrows it to the user when it is the user's own and others may read
    // or write it, and takes this program's own lock. 0, or the system's
    // error number (EPERM when the folder is not trusted: see distrust()).
    int open();
    // Why open() did not trust the folder; None when it did.
    Distrust distrust() const { return m_distrust; }
    // The folder is the user's, but others could write to it until open()
    // narrowed it: what it held may have been planted there.
    bool othersCouldWrite() const { return m_othersCouldWrite; }
    // This program's journal; empty until open() succeeded.
    QString ownJournal() const;

    // A journal left behind, held (locked) by this program until released.
    class Orphan {
    public:
        ~Orphan();
        Orphan(const Orphan &) = delete;
        Orphan &operator=(const Orphan &) = delete;
        const QString &journal() const { return m_journal; }
        // Removes the journal (restored elsewhere, or declined).
        void remove();
        // The name putAside() will give the journal (the same at each call).
        QString asideName();
        // Moves the journal aside under asideName(), which it returns (empty
        // when that failed and the journal stayed where it was).
        QString putAside();
        // Moves a journal that someone else could have written aside, as
        // putAside() does, under a name that says so.
        QString putAsideUntrusted();
        // Leaves the journal for a later start.
        void keep();

    private:
        friend class JournalFolder;
        Orphan(QString journal, QString lock, FileDescriptor held);
        void release(bool removeLock);
        QString moveAside(const QString &aside);
        QString m_journal;
        QString m_lock;
        QString m_aside;
        FileDescriptor m_held;   // the lock, while the journal is this program's
    };

    // The journals whose programs are gone, each now held by this program.
    // Stale locks without a journal are cleaned away. 0 or the error number
    // in `error` when the folder cannot be read.
    std::vector<std::unique_ptr<Orphan>> takeOrphans(int *error = nullptr);

    // Moves a file of the folder that someone else could have written aside
    // (see Orphan::putAsideUntrusted) and returns its new name; empty when
    // it stayed where it was.
    static QString putAsideUntrusted(const QString &path);

private:
    QString m_path;
    QString m_id;
    FileDescriptor m_lock;   // this program's own lock
    Distrust m_distrust = Distrust::None;
    bool m_othersCouldWrite = false;
};

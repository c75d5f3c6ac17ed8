#pragma once

#include <QString>

#include <memory>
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
class JournalFolder {
public:
    explicit JournalFolder(QString path);
    ~JournalFolder();
    JournalFolder(const JournalFolder &) = delete;
    JournalFolder &operator=(const JournalFolder &) = delete;

    const QString &path() const { return m_path; }

    // Makes the folder (mode 0700, the user's only) when it is missing and
    // takes this program's own lock. 0, or the system's error number.
    int open();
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
        // Moves the journal aside under a new name, which it returns (empty
        // when that failed and the journal stayed where it was).
        QString putAside();
        // Leaves the journal for a later start.
        void keep();

    private:
        friend class JournalFolder;
        Orphan(QString journal, QString lock, int fd);
        void release(bool removeLock);
        QString m_journal;
        QString m_lock;
        int m_fd;
    };

    // The journals whose programs are gone, each now held by this program.
    // Stale locks without a journal are cleaned away. 0 or the error number
    // in `error` when the folder cannot be read.
    std::vector<std::unique_ptr<Orphan>> takeOrphans(int *error = nullptr);

private:
    QString m_path;
    QString m_id;
    int m_lockFd = -1;
};

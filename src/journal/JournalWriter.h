#pragma once

#include "common/BackgroundWork.h"
#include "common/FileDescriptor.h"
#include "editor/TextStore.h"
#include "journal/JournalFormat.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Keeps a journal file up to date behind the window (its work runs in
// order on a background::SerialQueue), so that the user-interface thread
// never copies, encodes or writes the whole memo: it hands over the changes
// as they came and, now and then, asks for them to be recorded.
//
// The writer holds its own copy of the memo's text, kept in step by the
// changes; the copy shares the characters the changes brought (a file's
// whole text is held once, not twice), so it costs chunks, not text. It writes the whole text once (to a new file, flushed to disk and
// then renamed over the journal) and after that appends only the edits,
// each batch flushed to disk; once the edits outgrow the whole text, a new
// whole text replaces them. A batch cut short by a crash is dropped on
// reading, so the journal always gives back a text the memo really held.
class JournalWriter {
public:
    // A change as the edit surface reports it: at `position` (memo units)
    // `removedCharacters` characters went, a line break counting one, and
    // `inserted` came in their place.
    struct Change {
        qsizetype position = 0;
        qsizetype removedCharacters = 0;
        QString inserted;
    };

    struct Batch {
        std::vector<Change> changes;
        qsizetype expectedSize = 0;   // the memo's length once they are applied
        // When set, the journal is written, with this document's details.
        std::optional<journalformat::Document> record;
    };

    enum class Event {
        Written,
        WriteFailed,   // the error number comes with it
        OutOfStep,     // the copy no longer matches the memo: resync() it
    };
    // Called behind the window, on the thread the writer's work runs on.
    using Listener = std::function<void(Event event, int error)>;

    JournalWriter(QString path, Listener listener);
    // Finishes everything posted, then stops.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    const QString &path() const { return m_path; }

    void post(Batch batch);
    // Replaces the copy by the memo's whole text, a snapshot of its store.
    void resync(TextStore text);
    // Removes the journal; the copy stays, for a journal begun later.
    void remove();
    // Waits until everything posted so far is done; true when the journal
    // (or its absence) matches the memo as last posted.
    bool wait();
    // The copy no longer matches the memo and waits for resync().
    bool outOfStep() const { return !m_inStep; }

    // What the writer did, for the benchmark and the tests.
    struct Stats {
        int wholeTexts = 0;
        int appends = 0;
        int outOfStep = 0;        // times the copy was found not to match the memo
        qint64 lastWriteNs = 0;   // the time the last write took behind the window
        qint64 fileBytes = 0;
    };
    Stats stats() const;

private:
    void apply(Batch &batch);
    void record(const journalformat::Document &document);
    bool writeWholeText(const journalformat::Document &document);
    bool appendEdits(const journalformat::Document &document);
    void removeFile();

    const QString m_path;
    const Listener m_listener;

    mutable std::mutex m_mutex;   // guards m_stats
    Stats m_stats;

    // Touched only by the writer's work, which runs one piece at a time.
    TextStore m_text;
    std::atomic<bool> m_inStep = true;   // read by outOfStep() on other threads
    bool m_failed = false;
    std::vector<journalformat::Edit> m_unwritten;   // edits since the file's last record
    FileDescriptor m_file;                          // the journal, open for appending
    qint64 m_fileBytes = 0;
    qint64 m_wholeTextBytes = 0;
    qint64 m_editBytes = 0;   // appended since the whole text
    bool m_wholeTextDue = true;

    // Last, so that it is destroyed first: its destructor runs what is
    // still queued, on the members above.
    background::SerialQueue m_queue;
};

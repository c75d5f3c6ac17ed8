#pragma once

#include "document/FileIdentity.h"
#include "journal/JournalWriter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class DocumentController;
class EditSurface;
class JournalFolder;
class QWidget;

// Keeps the memo's unsaved text in a journal, so that no more than about
// two seconds of typing are lost however the program ends, and offers back
// at start what programs that ended without saving left.
//
// The memo's changes are collected as they come (only the inserted text is
// read) and handed to the writer at most kDelayMs after the first
// of them, at once when the window loses the focus. The journal is kept
// while the memo holds changes not saved: it goes when the memo is saved,
// cleared, replaced by a file or let go at the close.
class JournalController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;
    // How soon a record that failed is tried again.
    static constexpr int kRetryMs = 2000;

    // `folder`: where the journals lie; `window` owns the questions.
    JournalController(EditSurface &memo, DocumentController &documents, QWidget &window, const QString &folder,
                      QObject *parent = nullptr);
    ~JournalController() override;

    // At start, before a command-line file is opened: first finishes the
    // saves in place that a program which ended left half-written, then
    // offers back, newest first, each memo that a program left unsaved.
    // Damaged journals, and whatever someone else could have written, are
    // put aside and named.
    void offerRecovered();

    // Hands what is pending to the writer now, without waiting for it.
    void recordSoon();
    // Records everything and waits until it is on disk; the journal stays
    // for the next start. False when it could not be written.
    bool recordAndKeep();
    // A clean end: the journal goes, nothing is left to restore.
    void discard();

    // This program's journal (empty when the folder cannot be used).
    QString journalPath() const;
    // What the writer did, for the benchmark.
    JournalWriter::Stats writerStats() const;

private:
    void noteEdit(int position, int removed, const QString &inserted);
    void noteModified(bool modified);
    void handOver(bool record);
    bool recordDue() const;
    journalformat::Document currentDocument() const;
    void heard(JournalWriter::Event event, int error);
    void resyncWriter();
    void reportCannotRecord(int error);
    // Finishes the saves that a program which ended left half-written, and
    // notes how the files mended stand now; the lines of those records that
    // may not be used (see offerRecovered()).
    QStringList finishInterruptedSaves(std::vector<fileidentity::Identity> &mended);

    EditSurface &m_memo;
    DocumentController &m_documents;
    QWidget &m_window;
    std::unique_ptr<JournalFolder> m_folder;
    int m_folderError = 0;
    std::unique_ptr<JournalWriter> m_writer;
    std::vector<JournalWriter::Change> m_pending;
    // The text changed since the memo last held no unsaved change.
    bool m_changedSinceSettled = false;
    // Changes not yet part of a record.
    bool m_unrecorded = false;
    bool m_failureShown = false;
    QTimer m_delay;
    QTimer m_retry;
};

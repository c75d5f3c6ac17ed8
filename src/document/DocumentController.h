#pragma once

#include "document/DocumentFile.h"
#include "document/DocumentState.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class EditSurface;

// A document recovered after the program ended without saving it.
struct RecoveredDocument {
    QString text;
    QString caption;
    QString path;   // empty when it named no file
    textencoding::Encoding encoding = textencoding::Encoding::Utf8;
    std::optional<fileidentity::Identity> identity;
};

class QWidget;

// The document commands (New, Open, Save, Save As, Exit, a dropped file, the
// file named on the command line) and the save prompt before anything
// throws the memo's text away. The window's caption shows the document.
class DocumentController : public QObject {
    Q_OBJECT
public:
    // `window` shows the caption and owns the dialogs; Exit closes it.
    DocumentController(EditSurface &memo, QWidget &window, QObject *parent = nullptr);
    ~DocumentController() override;

    const DocumentState &state() const { return m_state; }
    // The most UTF-16 units a load takes; tests lower it.
    void setCapacity(qsizetype units) { m_capacity = units; }
    // Files of this many bytes and more load in the background; tests lower it.
    void setBackgroundLoadFrom(qint64 bytes) { m_backgroundLoadFrom = bytes; }
    // The private folder where a file written in place keeps its new
    // content until the write is done; none until the journal's folder is
    // known to be the user's own.
    void setRewriteRecords(QString folder) { m_rewriteRecords = std::move(folder); }

    // A file loads in the background: the memo is read-only, the commands
    // wait, and the load ends as one in the foreground would.
    bool loading() const { return bool(m_load); }
    // Ends a load under way without a word (the window is closing); the
    // memo is left empty.
    void cancelLoad();

    void newDocument();
    void open();
    void save();
    void saveAs();
    void exit();
    void openDroppedFiles(const QStringList &paths);
    // The first non-empty argument names a file to open.
    void openCommandLineFile(const QStringList &arguments);

    // The save prompt of a close with unsaved changes; false when the
    // window must stay open.
    bool confirmClose();

    // Takes over a recovered document: text, caption, path, memo encoding
    // and the file as it stood; the memo counts as modified.
    void adoptRecovered(const RecoveredDocument &document);
    // When the document's file was changed by another program since it was
    // loaded or saved, says so and offers to load it again (after the save
    // prompt). Each change is told once.
    void offerReloadIfChangedOnDisk();

signals:
    // The status line must be shown anew.
    void statusOutdated();
    void loadingChanged(bool loading);
    // How much of a background load is done, 0 to 100.
    void loadProgress(int percent);

private:
    // How the save prompt ended: it is asked only while the memo holds
    // unsaved changes, and its Yes saves them (or fails to).
    enum class SavePrompt {
        NotAsked,
        Saved,
        NotSaved,
        LetGo,
        Cancelled
    };
    SavePrompt askToSaveChanges();
    // True when the text may go: it was saved, or the user let it go; a Yes
    // whose save did not happen keeps it.
    bool unsavedChangesSettled();
    void setCaption(QString caption);
    void showPlaceholder(const QString &caption);
    void showDocument(const QString &caption, const QString &path);
    // Loads the file into the memo, then runs `then`; a big file loads in
    // the background and `then` follows when it is in. A failure leaves the
    // memo as it was and `then` is not run.
    void loadFile(const QString &path, std::function<void()> then);
    // The file just loaded is the document's: its encoding, whether a save
    // writes its bytes back as they were, and how it stood before the read.
    void adoptLoaded(const documentfile::Loaded &loaded, const std::optional<fileidentity::Identity> &identity);
    struct BackgroundLoad;
    // The read's result, on this thread: the text, or why there is none.
    void readDone(documentfile::Loaded loaded, const std::optional<QString> &error);
    void fillDone();
    void endLoad();
    // The memo's text in the bytes of the memo encoding, or of the one the
    // user chose instead (in `encoding`).
    QByteArray encodeMemo(textencoding::Encoding &encoding);
    enum class Written {
        Yes,
        UnderAnotherName,
        Not
    };
    // Writes the memo to the file, which the document knows as `expected`;
    // when the file is found changed, the user chooses to overwrite it, to
    // save under another name or not to save.
    Written writeMemo(const QString &path, std::optional<fileidentity::Identity> expected);
    // writeMemo, then the memo counts as saved; true when it was written
    // to this file (another name chosen instead is saved by saveAs()).
    bool saveTo(const QString &path, std::optional<fileidentity::Identity> expected);
    QString chooseFile(bool save);

    EditSurface &m_memo;
    QWidget &m_window;
    DocumentState m_state;
    bool m_askingReload = false;
    // Exit has asked the save prompt: the close it starts does not ask again.
    bool m_exitAnswered = false;
    qsizetype m_capacity = documentfile::kMemoCapacity;
    qint64 m_backgroundLoadFrom = 4 * 1024 * 1024;
    QString m_rewriteRecords;
    std::unique_ptr<BackgroundLoad> m_load;
};

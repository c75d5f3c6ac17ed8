#include "document/DocumentController.h"

#include "common/BackgroundWork.h"
#include "common/Errors.h"
#include "common/FailureBoundary.h"
#include "common/MessageBox.h"
#include "common/ModalDialogs.h"
#include "common/NativePath.h"
#include "document/DocumentFile.h"
#include "document/DocumentTexts.h"
#include "document/FileDialogFilter.h"
#include "document/TextEncoding.h"
#include "editor/EditSurface.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace t = documenttexts;
using textencoding::Encoding;

namespace {

using messagebox::Answer;
using messagebox::Buttons;

// The question before a save that would lose the character at `at`: the
// character itself (when it can be shown) and its code.
QString unrepresentableQuestion(QStringView text, qsizetype at, Encoding encoding)
{
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
    const bool shown = pair || (text[at].isPrint() && !text[at].isSurrogate());
    const QString character = shown ? text.sliced(at, pair ? 2 : 1).toString() : QString();
    const QString codeText = QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
    return t::kUnrepresentable.arg(textencoding::displayName(encoding), character, codeText);
}

bool isExistingFile(const QString &path)
{
    struct stat st {};
    return ::stat(nativepath::encode(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether the file the path names is no longer the one the document knows
// (`known`). A file deleted meanwhile is no change: Save writes it anew. An
// existing file the document knows nothing of (a memo recovered from a
// journal that did not record it) counts as changed.
bool changedSince(const QString &path, const std::optional<fileidentity::Identity> &known)
{
    const std::optional<fileidentity::Identity> now = fileidentity::of(path);
    return now && (!known || *now != *known);
}

// What a read on a worker thread hands back: the file's text, or why it
// could not be had.
struct ReadResult {
    documentfile::Loaded loaded;
    std::optional<QString> error;
};

ReadResult readInBackground(const QString &path, qsizetype capacity, std::stop_token stop)
{
    ReadResult result;
    try {
        result.loaded = documentfile::load(path, capacity, stop);
    } catch (const VelkanError &error) {
        result.error = error.message();
    } catch (const std::bad_alloc &) {
        result.error = t::kTooLarge;
    } catch (const WorkCancelled &) {
        // Nobody waits for it any more.
    }
    return result;
}

}   // namespace

// A file read and decoded on a worker thread, then filled into the memo.
// A load that ends (or is given up) stops its read and waits for it: a read
// still under way stops at its next look at the stop token (soon, even in
// a big file), unheard, and no two big files are held at once.
struct DocumentController::BackgroundLoad {
    background::Task read;
    std::optional<fileidentity::Identity> identity;
    std::function<void()> then;
    // The read's result once its text went to the memo.
    documentfile::Loaded loaded;
};

DocumentController::DocumentController(EditSurface &memo, QWidget &window, QObject *parent)
    : QObject(parent), m_memo(memo), m_window(window)
{
    m_state.caption = window.windowTitle();
    connect(&m_memo, &EditSurface::fillProgress, this,
            [this](qint64 done, qint64 total) { emit loadProgress(int(done * 100 / std::max<qint64>(total, 1))); });
    connect(&m_memo, &EditSurface::fillFinished, this, &DocumentController::fillDone);
}

DocumentController::~DocumentController() = default;

// --- the caption --------------------------------------------------------------

void DocumentController::setCaption(QString caption)
{
    m_state.caption = caption;
    // The title bar reads "[*]" as the modified mark; "[*][*]" shows it as written.
    m_window.setWindowTitle(caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void DocumentController::showPlaceholder(const QString &caption)
{
    // The memo was cleared: no file's bytes are left to keep.
    setCaption(caption);
    m_state.path.clear();
    m_state.writesBackAsRead = true;
    m_state.identity.reset();
}

void DocumentController::showDocument(const QString &caption, const QString &path)
{
    setCaption(caption);
    m_state.path = path;
}

// --- reading and writing ------------------------------------------------------

void DocumentController::loadFile(const QString &path, std::function<void()> then)
{
    // A failure leaves memo and memo encoding alone. The file is looked at
    // before it is read: a change made meanwhile shows as one later.
    const std::optional<fileidentity::Identity> identity = fileidentity::of(path);
    if (!identity || identity->size < m_backgroundLoadFrom) {
        const documentfile::Loaded loaded = documentfile::load(path, m_capacity);
        m_memo.setText(loaded.text);
        adoptLoaded(loaded, identity);
        then();
        return;
    }
    // The window stays live meanwhile; the memo takes no typing, which the
    // file's text would replace.
    cancelLoad();
    m_load = std::make_unique<BackgroundLoad>();
    m_load->identity = identity;
    m_load->then = std::move(then);
    m_memo.setReadOnly(true);
    emit loadingChanged(true);
    emit loadProgress(0);
    m_load->read = background::run(
        this, [path, capacity = m_capacity](std::stop_token stop) { return readInBackground(path, capacity, stop); },
        [this](ReadResult result) { readDone(std::move(result.loaded), std::move(result.error)); });
}

void DocumentController::adoptLoaded(const documentfile::Loaded &loaded,
                                     const std::optional<fileidentity::Identity> &identity)
{
    m_state.encoding = loaded.encoding;
    m_state.writesBackAsRead = loaded.roundTrips;
    m_state.identity = identity;
}

void DocumentController::readDone(documentfile::Loaded loaded, const std::optional<QString> &error)
{
    if (error) {
        endLoad();
        failure::guard(&m_window, [&error] { throw VelkanError(*error); });
        return;
    }
    // Taken, not copied: the memo gets the only reference to the text.
    QString text = std::exchange(loaded.text, {});
    m_load->loaded = std::move(loaded);
    m_memo.startFill(std::move(text));
}

void DocumentController::fillDone()
{
    if (!m_load)
        return;
    const std::unique_ptr<BackgroundLoad> load = std::move(m_load);
    adoptLoaded(load->loaded, load->identity);
    endLoad();
    load->then();
}

void DocumentController::endLoad()
{
    m_load.reset();
    m_memo.setReadOnly(false);
    emit loadingChanged(false);
    emit statusOutdated();
}

void DocumentController::cancelLoad()
{
    if (!m_load)
        return;
    m_memo.cancelFill();
    endLoad();
}

QByteArray DocumentController::encodeMemo(Encoding &encoding)
{
    // When the memo encoding lacks one of the memo's characters the user
    // chooses: UTF-8 (which then stays the memo encoding), "?" in their
    // place, or no save at all.
    const QString text = m_memo.text();
    encoding = m_state.encoding;
    if (const qsizetype at = textencoding::firstUnrepresentable(text, encoding); at >= 0) {
        switch (messagebox::confirm(&m_window, unrepresentableQuestion(text, at, encoding))) {
        case Answer::Cancel:
            throw SilentAbort();
        case Answer::Yes:
            encoding = Encoding::Utf8;
            break;
        case Answer::No:
            break;
        }
    } else if (!m_state.writesBackAsRead) {
        // Saved unchanged, the file would not come back as it was: the user
        // hears of it before anything is written.
        const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
        if (messagebox::confirm(&m_window, utf16 ? t::kStrayFinalByte : t::kSecondByteForm, Buttons::YesNo) != Answer::Yes)
            throw SilentAbort();
    }
    return textencoding::encode(text, encoding);
}

DocumentController::Written DocumentController::writeMemo(const QString &path,
                                                          std::optional<fileidentity::Identity> expected)
{
    // The file is looked at before the memo is encoded and again right
    // before the new content takes its place: another program's save that
    // lands while this one writes is not overwritten unasked either.
    std::optional<QByteArray> bytes;
    Encoding encoding = m_state.encoding;
    for (;;) {
        if (changedSince(path, expected)) {
            // Asked here, the change is not told again when the window
            // comes back to the front.
            m_state.dismissedChange = fileidentity::of(path);
            switch (messagebox::confirm(&m_window, t::kChangedBeforeSave.arg(path), Buttons::YesNoCancel, Answer::No)) {
            case Answer::Yes:
                expected = m_state.dismissedChange;
                break;
            case Answer::No:
                return Written::UnderAnotherName;
            case Answer::Cancel:
                return Written::Not;
            }
        }
        if (!bytes)
            bytes = encodeMemo(encoding);
        if (documentfile::save(
                path, *bytes, [&path, &expected] { return !changedSince(path, expected); },
                m_rewriteRecords))
            break;
    }
    m_state.encoding = encoding;
    m_state.writesBackAsRead = true;
    m_state.identity = fileidentity::of(path);
    return Written::Yes;
}

QString DocumentController::chooseFile(bool save)
{
    // The open or the save dialog; the chosen file's full path, or nothing.
    // It is the desktop's own where its platform theme or portal offers one
    // (Qt falls back to its own dialog where none does). It starts in the
    // document's folder, or else where this dialog chose last, and offers
    // the name last chosen in it.
    QFileDialog dialog(&m_window);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = filedialogfilter::entries(t::kFileFilter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    QString &last = save ? m_state.lastSaveName : m_state.lastOpenName;
    const QString beside = !m_state.path.isEmpty() ? m_state.path : last;
    if (!beside.isEmpty())
        dialog.setDirectory(QFileInfo(beside).absolutePath());
    const QString offered = last.isEmpty() ? (save ? t::kInitialSaveName : QString()) : QFileInfo(last).fileName();
    if (!offered.isEmpty())
        dialog.selectFile(offered);
    if (modal::exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    last = chosen.first();
    return last;
}

DocumentController::SavePrompt DocumentController::askToSaveChanges()
{
    if (!m_memo.modified())
        return SavePrompt::NotAsked;
    switch (messagebox::confirm(&m_window, t::kSavePrompt)) {
    case Answer::Cancel:
        return SavePrompt::Cancelled;
    case Answer::No:
        return SavePrompt::LetGo;
    case Answer::Yes:
        break;
    }
    save();
    return m_memo.modified() ? SavePrompt::NotSaved : SavePrompt::Saved;
}

bool DocumentController::unsavedChangesSettled()
{
    switch (askToSaveChanges()) {
    case SavePrompt::NotAsked:
    case SavePrompt::Saved:
    case SavePrompt::LetGo:
        return true;
    case SavePrompt::NotSaved:
    case SavePrompt::Cancelled:
        break;
    }
    return false;
}

// --- the commands -------------------------------------------------------------

void DocumentController::newDocument()
{
    switch (askToSaveChanges()) {
    case SavePrompt::NotAsked:
        m_memo.clear();
        showPlaceholder(t::kNewFileCaption);
        return;
    case SavePrompt::LetGo:
        m_memo.clear();
        showPlaceholder(t::kNewTextCaption);
        return;
    case SavePrompt::Saved:
        // Saved, and nothing more: the text stays for the user to look at.
    case SavePrompt::NotSaved:
    case SavePrompt::Cancelled:
        return;
    }
}

void DocumentController::open()
{
    if (!unsavedChangesSettled())
        return;
    const QString path = chooseFile(false);
    if (!path.isEmpty())
        loadFile(path, [this, path] { showDocument(path, path); });
    emit statusOutdated();
}

void DocumentController::save()
{
    const QString path = m_state.path;
    if (path.isEmpty() || !isExistingFile(path)) {
        saveAs();
        return;
    }
    saveTo(path, m_state.identity);
}

void DocumentController::saveAs()
{
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    // The file chosen is overwritten as it stands now (the dialog asked).
    if (saveTo(path, fileidentity::of(path)))
        showDocument(path, path);
}

bool DocumentController::saveTo(const QString &path, std::optional<fileidentity::Identity> expected)
{
    switch (writeMemo(path, std::move(expected))) {
    case Written::Yes:
        m_memo.setModified(false);
        return true;
    case Written::UnderAnotherName:
        saveAs();
        return false;
    case Written::Not:
        break;
    }
    return false;
}

void DocumentController::exit()
{
    // A save that did not happen keeps the text, and the window.
    if (!unsavedChangesSettled())
        return;
    m_exitAnswered = true;
    const auto answered = qScopeGuard([this] { m_exitAnswered = false; });
    m_window.close();
}

void DocumentController::openDroppedFiles(const QStringList &paths)
{
    if (paths.size() != 1)
        return;
    const QString &name = paths.first();
    if (name.isEmpty() || loading() || !unsavedChangesSettled())
        return;
    loadFile(name, [this, name] {
        showDocument(name, name);
        m_memo.setModified(true);
    });
}

void DocumentController::openCommandLineFile(const QStringList &arguments)
{
    const auto first = std::find_if(arguments.cbegin(), arguments.cend(), [](const QString &a) { return !a.isEmpty(); });
    // A memo recovered at start is unsaved text like any other.
    if (first == arguments.cend() || !unsavedChangesSettled())
        return;
    // A relative name means the file in the folder the program started in.
    const QString path = QFileInfo(*first).absoluteFilePath();
    loadFile(path, [this, caption = *first, path] {
        showDocument(caption, path);
        m_memo.setModified(true);
    });
}

bool DocumentController::confirmClose()
{
    // Exit has asked already; otherwise the save prompt, where a save that
    // did not happen keeps the window and the text.
    return m_exitAnswered || unsavedChangesSettled();
}

void DocumentController::adoptRecovered(const RecoveredDocument &document)
{
    m_memo.setText(document.text);
    setCaption(document.caption);
    m_state.path = document.path;
    m_state.encoding = document.encoding;
    m_state.identity = document.identity;
    m_memo.setModified(true);
    emit statusOutdated();
}

void DocumentController::offerReloadIfChangedOnDisk()
{
    const QString path = m_state.path;
    if (m_askingReload || loading() || path.isEmpty() || !changedSince(path, m_state.identity))
        return;
    const std::optional<fileidentity::Identity> now = fileidentity::of(path);
    if (now == m_state.dismissedChange)
        return;   // already told about this very change
    m_askingReload = true;
    const auto done = qScopeGuard([this] { m_askingReload = false; });
    m_state.dismissedChange = now;   // told once, whatever the answer
    if (messagebox::confirm(&m_window, t::kChangedOnDisk.arg(path), Buttons::YesNo) != Answer::Yes
        || !unsavedChangesSettled())
        return;
    if (m_state.path != path)
        return;   // the memo was saved under another name: it is that file now
    loadFile(path, [this] {
        m_memo.setModified(false);
        emit statusOutdated();
    });
}

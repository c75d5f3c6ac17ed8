// The main window's document commands and the close sequence's save prompt.
#include "app/TForm1.h"

#include "app/ModalDialogs.h"
#include "document/DocumentFile.h"
#include "document/DocumentTexts.h"
#include "document/FileDialogFilter.h"
#include "document/TextEncoding.h"
#include "editor/EditSurface.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace t = documenttexts;
using textencoding::Encoding;

namespace {

enum class Answer { Yes, No, Cancel };

// A 確認 box with はい / いいえ / キャンセル; はい is the default, and closing
// the box counts as キャンセル.
Answer askYesNoCancel(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, t::kConfirmTitle, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(t::kYes);
    box.button(QMessageBox::No)->setText(t::kNo);
    box.button(QMessageBox::Cancel)->setText(t::kCancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = modal::exec(box);
    if (answer == QMessageBox::Yes)
        return Answer::Yes;
    if (answer == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

Answer askToSave(QWidget *parent)
{
    return askYesNoCancel(parent, t::kSavePrompt);
}

// The save prompt before the memo's text is replaced. True when the text
// may go: it was saved, or the user let it go; a Yes whose save did not
// happen keeps it.
bool unsavedChangesSettled(TForm1 &form)
{
    if (!form.memo()->modified())
        return true;
    switch (askToSave(&form)) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        form.Save1Click();
        return !form.memo()->modified();
    case Answer::No:
        break;
    }
    return true;
}

// The title bar reads "[*]" as the modified mark; "[*][*]" shows it as written.
void setCaption(TForm1 &form, QString caption)
{
    form.setWindowTitle(caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void showPlaceholder(TForm1 &form, const QString &caption)
{
    setCaption(form, caption);
    form.documentState.path.clear();
}

void showDocument(TForm1 &form, const QString &caption, const QString &path)
{
    setCaption(form, caption);
    form.documentState.path = path;
}

// Loads a file into the memo. A failure leaves memo and memo encoding alone.
void loadFile(TForm1 &form, const QString &path)
{
    documentfile::Loaded loaded = documentfile::load(path, form.documentState.capacity);
    form.memo()->setText(loaded.text);
    form.documentState.encoding = loaded.encoding;
}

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

// Writes the memo to a file in the memo encoding. When the encoding lacks
// one of the memo's characters the user chooses: UTF-8 (which then stays
// the memo encoding), "?" in their place, or no save at all.
void writeMemo(TForm1 &form, const QString &path)
{
    const QString text = form.memo()->text();
    Encoding encoding = form.documentState.encoding;
    if (const qsizetype at = textencoding::firstUnrepresentable(text, encoding); at >= 0) {
        switch (askYesNoCancel(&form, unrepresentableQuestion(text, at, encoding))) {
        case Answer::Cancel:
            throw SilentAbort();
        case Answer::Yes:
            encoding = Encoding::Utf8;
            break;
        case Answer::No:
            break;
        }
    }
    documentfile::save(path, textencoding::encode(text, encoding));
    form.documentState.encoding = encoding;
}

bool isExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// The open or the save dialog; the chosen file's full path, or nothing.
QString chooseFile(TForm1 &form, QFileDialog::AcceptMode mode)
{
    const bool save = mode == QFileDialog::AcceptSave;
    QFileDialog dialog(&form);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = filedialogfilter::entries(t::kFileFilter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    QString &last = save ? form.documentState.lastSaveName : form.documentState.lastOpenName;
    const QString offered = last.isEmpty() && save ? t::kInitialSaveName : last;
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

// The local files a drag carries, or nothing when it carries anything else.
std::optional<QStringList> draggedFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return std::nullopt;
        files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

void TForm1::New1Click()
{
    if (m_memo->modified()) {
        switch (askToSave(this)) {
        case Answer::Cancel:
            return;
        case Answer::Yes:
            // Saved, and nothing more: the text stays for the user to look at.
            Save1Click();
            return;
        case Answer::No:
            m_memo->clear();
            showPlaceholder(*this, t::kNewTextCaption);
            return;
        }
    }
    m_memo->clear();
    showPlaceholder(*this, t::kNewFileCaption);
}

void TForm1::Open1Click()
{
    if (!unsavedChangesSettled(*this))
        return;
    const QString path = chooseFile(*this, QFileDialog::AcceptOpen);
    if (!path.isEmpty()) {
        loadFile(*this, path);
        showDocument(*this, path, path);
    }
    Memo1Change();
}

void TForm1::Save1Click()
{
    const QString path = documentState.path;
    if (path.isEmpty() || !isExistingFile(path)) {
        SaveAs1Click();
        return;
    }
    writeMemo(*this, path);
    m_memo->setModified(false);
}

void TForm1::SaveAs1Click()
{
    const QString path = chooseFile(*this, QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    writeMemo(*this, path);
    showDocument(*this, path, path);
    m_memo->setModified(false);
}

void TForm1::Close1Click()
{
    if (m_memo->modified()) {
        switch (askToSave(this)) {
        case Answer::Cancel:
            return;
        case Answer::Yes:
            Save1Click();
            if (m_memo->modified())
                return;   // the save did not happen: the text stays
            break;
        case Answer::No:
            documentState.exitAnswered = true;
            break;
        }
    }
    close();
    documentState.exitAnswered = false;
}

void TForm1::FilesDropped(const QStringList &paths)
{
    if (paths.size() != 1)
        return;
    const QString &name = paths.first();
    if (name.isEmpty() || !unsavedChangesSettled(*this))
        return;
    loadFile(*this, name);
    showDocument(*this, name, name);
    m_memo->setModified(true);
}

void TForm1::loadCommandLineFile()
{
    const auto first = std::find_if(m_arguments.cbegin(), m_arguments.cend(), [](const QString &a) { return !a.isEmpty(); });
    if (first == m_arguments.cend())
        return;
    // A relative name means the file in the folder the program started in.
    const QString path = QFileInfo(*first).absoluteFilePath();
    loadFile(*this, path);
    showDocument(*this, *first, path);
    m_memo->setModified(true);
}

void TForm1::confirmClose(CloseAction &action)
{
    if (documentState.exitAnswered)
        return;
    switch (askToSave(this)) {
    case Answer::Cancel:
        action = CloseAction::None;
        return;
    case Answer::Yes:
        Save1Click();
        // A save that did not happen keeps the window and the text.
        if (m_memo->modified())
            action = CloseAction::None;
        return;
    case Answer::No:
        return;
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggedFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (draggedFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const std::optional<QStringList> files = draggedFiles(event->mimeData());
    if (!files)
        return;
    event->acceptProposedAction();
    // The drag's source waits until this event returns; the files are taken
    // up once it has, so a question about unsaved text does not hold it.
    QTimer::singleShot(0, this, [this, paths = *files] { run([this, &paths] { FilesDropped(paths); }); });
}

#pragma once

#include "document/DocumentState.h"
#include "search/TextSearch.h"

#include <QDateTime>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class BottomBar;
class FindDialog;
class ReplaceDialog;
class EditSurface;
class MemoEdit;
class PanelButton;
class QAbstractPrintDialog;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QSlider;
class TForm2;
class TfmCalender;

// The main window. It owns the memo, the bottom bar, the two menus and the
// state the commands share. Its handlers keep the names of the commands
// they run; each handler's body lives in the folder of its subsystem, in
// that folder's Form1<Subsystem>.cpp (app/ holds only the window itself and
// its start and close).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The close action of FormClose: Hide lets the close go on, None keeps
    // the window open.
    enum class CloseAction { None, Hide };

    explicit TForm1(const QStringList &arguments, QWidget *parent = nullptr);
    ~TForm1() override;

    void setCompanions(TForm2 *about, TfmCalender *calendar);

    EditSurface *memo() const { return m_memo; }
    QAction *action(const QString &name) const;
    QMenu *popupMenu() const { return PopupMenu1; }

    // Puts the window at an outer (frame) geometry; with no position it is
    // centred in the work area, never left of or above the desktop's edges.
    void setOuterGeometry(int top, int left, int height, int width);

    // The window's form style: topmost or normal. Only the window system's
    // topmost attribute changes: the window is not re-created, moved or
    // activated.
    void setTopmost(bool on);
    bool isTopmost() const;

    // State shared by the commands.
    QString wgFindText;
    QString bkTxt;
    bool PrinterMode = false;
    qint32 ASelStart = 0;
    qint32 ASelEnd = 0;
    QString TabStr;
    qint32 gmfs = 0;

    // Controls.
    MemoEdit *Memo1 = nullptr;
    BottomBar *Panel1 = nullptr;
    PanelButton *HyojiKirikaeBtn = nullptr;
    PanelButton *HantomeiBtn = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *GKensakuBtn = nullptr;
    QLabel *lblGenzaiGyo = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // --- start and close (app) ---
    void FormCreate();
    void FormClose(CloseAction &action);
    void FormDestroy();

    // --- editing (editor/Form1Editing.cpp) ---
    void mnuUndoClick();
    void mnuCutClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void mnuSelectAllClick();
    void mnuSentouClick();
    void mnuMatubiClick();
    void Memo1Change();
    void Memo1MouseMove();

    // --- line prefixes (editor/Form1LinePrefixes.cpp) ---
    void Memo1KeyUp();
    void Memo1MouseUp();
    void GetSelInfo();
    void Sonyu();
    void AllSonyu();
    void mnuInyoufuFukaClick();
    void InyoSentakuClick();
    void InsertSpaceAllClick();
    void InsertSpaceSelectClick();
    void mnuGyouto0SentakuClick();
    void mnuGyoutou2SentakuClick();
    void mnuGyouto1SentakuClick();
    void mnuGyoutou3SentakuClick();
    void mnuGyoutou5SentakuClick();
    void mnuGyoutou4SentakuClick();
    void mnuGyoutou6SentakuClick();

    // --- blank removal (editor/Form1BlankRemoval.cpp) ---
    void mnKuhakuSakujyoClick();
    void mnKuhakuSakujyoSentakuClick();
    void mnKuhakuSakujyoKanzenClick();
    void mnKuhakuSakujyoKanzenSentakuClick();
    void mnuKuhakuGyoutyuKuhakuZenbuSakujyoClick();
    void mnuKuhakuGyoutyuKuhakuSentakuSakujyoClick();

    // --- insertions at the caret (editor/Form1Insertions.cpp) ---
    void mnSentakuZengo1Click();
    void mnSentakuzenngo2Click();
    void mnSentakuZengo5Click();
    void mnSentakuZengo4Click();
    void mnSentakuZengo6Click();
    void mnSentakuZengo3Click();
    void mnRkaigou1Click();
    void mnRkaigyou2Click();
    void mnRSentakuMojiretuSakujyoClick();
    void mnuGetDayClick();
    void mnuGetTimeClick();
    void mnuGetDayTimeClick();
    void mnuKugiriClick();
    // The clock and the regional settings the date and time stamps read;
    // tests fix them. A locale from QLocale::system() asks the system's
    // settings as they stand each time a stamp is made.
    std::function<QDateTime()> stampClock = [] { return QDateTime::currentDateTime(); };
    QLocale stampLocale = QLocale::system();

    // --- documents (document/Form1Documents.cpp) ---
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Close1Click();
    void FilesDropped(const QStringList &paths);
    void loadCommandLineFile();
    void confirmClose(CloseAction &action);
    // The document's path, the memo encoding and the file dialogs' last names.
    DocumentState documentState;

    // --- presentation and settings file (settings/) ---
    void mnuFrontClick();
    void HyojiKirikaeBtnClick();
    void HantomeiBtnClick();
    void TrackBar1Change();
    void mnuWordWrapClick();
    void mnuFontClick();
    void fontSizeBiggerClick();
    void fontSizeSmallerClick();
    void mnuMemoColorClick();
    // The stay-on-top state as one switch: the tick of mnuFront, the form
    // style and the caption of HyojiKirikaeBtn (its bevel is left alone).
    void setFrontState(bool on);
    void readSettingsFile();
    void writeSettingsFile();
    // The memo's look as the settings file names it (settings/MemoLook.h):
    // colours as colour values, so that a desktop colour stays one until a
    // dialog turns it into plain RGB; the font's pitch number; its size in
    // points, which may be 0 or below while Qt is given its smallest size.
    struct MemoLook {
        quint32 color = 0xFF000005;       // clWindow
        quint32 fontColor = 0xFF000008;   // clWindowText
        int fontPitch = 0;
        qint32 fontSize = 12;
    } memoLook;

    // --- search (search/Form1Search.cpp) ---
    void mnuKensakuClick();
    void mnuTikanClick();
    void FindDialog1Find();
    void ReplaceDialog1Replace();
    // The two modeless search dialogs, made when first asked for.
    FindDialog *FindDialog1 = nullptr;
    ReplaceDialog *ReplaceDialog1 = nullptr;
    // The positions Find Next has already found in wgFindText.
    search::FindWalk findWalk;

    // --- web (web/Form1Web.cpp) ---
    void GKensakuBtnClick();
    void Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void mnRGoogoleClick();
    void mnROpenLinkClick();

    // --- printing (printing/Form1Printing.cpp) ---
    void mnuPrinterClick();
    void mnuPrinterSenntakuHaniClick();
    void mnuPrintSettingClick();
    // Gives the print dialog its title as it opens, from PrinterMode.
    void PrintDialog1Show(QAbstractPrintDialog &dialog);

private:
    // The printer that the print commands and the page setup share, made on
    // first use: what the dialogs set on it holds for the later jobs until
    // the program ends.
    QPrinter &printer();
    // Shows the print dialog, then prints every control line, or those of
    // the selected-line range, as one job.
    void printMemo(bool allLines);
    // False (with the message shown) while a job is being sent.
    bool printerIdle();
    // (A shared_ptr takes its deleter where the printer is made, so the
    // window's own code needs no QPrinter header.)
    std::shared_ptr<QPrinter> m_printer;
    bool m_printJobRunning = false;

public:
    // --- calendar and About (calendar/, about/) ---
    void mnCalendarInputDayClick();
    void mnuVersionClick();

    // Runs a handler at the boundary where failures are shown.
    template <typename F>
    bool run(F &&handler);

signals:
    // The close went through: the program ends.
    void terminated();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Files dropped anywhere on the window, the memo included (document/Form1Documents.cpp).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectControls();
    void applyOuterGeometry();
    void watchFrame(int tick);

    EditSurface *m_memo = nullptr;
    QStringList m_arguments;
    std::map<QString, QAction *> m_actions;
    QPointer<TForm2> m_about;
    QPointer<TfmCalender> m_calendar;
    struct OuterGeometry {
        int top = 0, left = 0, height = 0, width = 0;
    } m_outer;
    bool m_outerPending = false;
    QSize m_frameUsed;   // the frame the outer geometry was last applied with
};

#include "app/Failure.h"

template <typename F>
bool TForm1::run(F &&handler)
{
    return failure::guard(this, std::forward<F>(handler));
}

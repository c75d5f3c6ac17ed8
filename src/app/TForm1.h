#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "search/TextSearch.h"

#include <map>

class BottomBar;
class FindDialog;
class ReplaceDialog;
class EditSurface;
class MemoEdit;
class PanelButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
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

    // --- documents (document/Form1Documents.cpp) ---
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Close1Click();
    void FilesDropped(const QStringList &paths);
    void loadCommandLineFile();
    void confirmClose(CloseAction &action);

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
    void readSettingsFile();
    void writeSettingsFile();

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

private:
    void buildControls();
    void buildMenus();
    void connectControls();
    void applyOuterGeometry();

    EditSurface *m_memo = nullptr;
    QStringList m_arguments;
    std::map<QString, QAction *> m_actions;
    QPointer<TForm2> m_about;
    QPointer<TfmCalender> m_calendar;
    struct OuterGeometry {
        int top = 0, left = 0, height = 0, width = 0;
    } m_outer;
    bool m_outerPending = false;
};

#include "app/Failure.h"

template <typename F>
bool TForm1::run(F &&handler)
{
    return failure::guard(this, std::forward<F>(handler));
}

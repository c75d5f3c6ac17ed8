// The main window's print commands.
#include "app/TForm1.h"

#include "app/ModalDialogs.h"
#include "app/Texts.h"
#include "editor/EditSurface.h"
#include "editor/MemoEdit.h"
#include "printing/PrintTexts.h"
#include "printing/PrinterTextDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <climits>

namespace {

// While a job is being sent the window still repaints and takes input:
// pending events are handled once the job has begun (where the dialog was
// is painted again), then after a line whenever a time slice has passed.
class EventService {
public:
    EventService()
    {
        QCoreApplication::processEvents();
        m_clock.start();
    }

    void whenDue()
    {
        if (m_clock.elapsed() < 16)
            return;
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    QElapsedTimer m_clock;
};

// The memo's font (family, size, style) as the printer draws it. A font
// sized in pixels gets the point size it has on the screen.
QFont printingFont(const QWidget &memo)
{
    QFont font = memo.font();
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / memo.logicalDpiY());
    return font;
}

} // namespace

void TForm1::mnuPrinterClick()
{
    printMemo(true);
}

void TForm1::mnuPrinterSenntakuHaniClick()
{
    printMemo(false);
}

void TForm1::mnuPrintSettingClick()
{
    // The setup changes the printer a running job draws on.
    if (!printerIdle())
        return;
    QPageSetupDialog dialog(&printer(), this);
    modal::exec(dialog);
}

void TForm1::PrintDialog1Show(QAbstractPrintDialog &dialog)
{
    dialog.setWindowTitle(PrinterMode ? printtexts::kPrintAllTitle : printtexts::kPrintSelectedTitle);
}

QPrinter &TForm1::printer()
{
    if (!m_printer)
        m_printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool TForm1::printerIdle()
{
    if (!m_printJobRunning)
        return true;
    QMessageBox box(QMessageBox::NoIcon, texts::kAppTitle, printtexts::kJobBeingSent, QMessageBox::Ok, this);
    modal::exec(box);
    return false;
}

void TForm1::printMemo(bool allLines)
{
    if (!printerIdle())
        return;
    PrinterMode = allLines;
    QPrintDialog dialog(&printer(), this);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    PrintDialog1Show(dialog);
    if (modal::exec(dialog) != QDialog::Accepted)
        return;

    m_printJobRunning = true;
    const auto jobSent = qScopeGuard([this] { m_printJobRunning = false; });
    PrinterTextDevice device(printer(), printingFont(*Memo1));
    EventService events;
    if (allLines) {
        const int count = m_memo->lineCount();
        for (int i = 0; i < count; ++i) {
            device.printLine(m_memo->line(i));
            events.whenDue();
        }
        return;
    }
    // The range as it stands now: a refresh while the job runs does not
    // change what this job prints. A number without a line prints empty.
    const qint64 first = ASelStart;
    const qint64 last = ASelEnd;
    for (qint64 i = first; i <= last; ++i) {
        device.printLine(i >= 0 && i <= INT_MAX ? m_memo->line(int(i)) : QString());
        events.whenDue();
    }
}

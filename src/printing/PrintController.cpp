#include "printing/PrintController.h"

#include "common/AppTexts.h"
#include "common/MessageBox.h"
#include "common/ModalDialogs.h"
#include "editor/EditSurface.h"
#include "editor/MemoView.h"
#include "printing/PrintTexts.h"
#include "printing/PrinterTextDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QWidget>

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

}   // namespace

PrintController::PrintController(EditSurface &memo, QWidget &window, std::function<LineRange()> selectedLines,
                                 QObject *parent)
    : QObject(parent), m_memo(memo), m_window(window), m_selectedLines(std::move(selectedLines))
{
}

PrintController::~PrintController() = default;

void PrintController::printAllLines()
{
    printMemo(true);
}

void PrintController::printSelectedLines()
{
    printMemo(false);
}

void PrintController::pageSetup()
{
    // The setup changes the printer a running job draws on.
    if (!printerIdle())
        return;
    QPageSetupDialog dialog(&printer(), &m_window);
    modal::exec(dialog);
}

void PrintController::titlePrintDialog(QAbstractPrintDialog &dialog) const
{
    dialog.setWindowTitle(m_allLines ? printtexts::kPrintAllTitle : printtexts::kPrintSelectedTitle);
}

QPrinter &PrintController::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool PrintController::printerIdle()
{
    if (!m_jobRunning)
        return true;
    messagebox::tell(&m_window, texts::kAppTitle, printtexts::kJobBeingSent, messagebox::Icon::None);
    return false;
}

void PrintController::printMemo(bool allLines)
{
    if (!printerIdle())
        return;
    m_allLines = allLines;
    QPrintDialog dialog(&printer(), &m_window);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    titlePrintDialog(dialog);
    if (modal::exec(dialog) != QDialog::Accepted)
        return;

    m_jobRunning = true;
    const auto jobSent = qScopeGuard([this] { m_jobRunning = false; });
    PrinterTextDevice device(printer(), printingFont(*m_memo.widget()));
    EventService events;
    if (allLines) {
        const int count = m_memo.lineCount();
        for (int i = 0; i < count; ++i) {
            device.printLine(m_memo.line(i));
            events.whenDue();
        }
        return;
    }
    // The range as it stands now: a refresh while the job runs does not
    // change what this job prints. A number without a line prints empty.
    const LineRange range = m_selectedLines();
    const qint64 first = range.first;
    const qint64 last = range.last;
    for (qint64 i = first; i <= last; ++i) {
        device.printLine(i >= 0 && i <= INT_MAX ? m_memo.line(int(i)) : QString());
        events.whenDue();
    }
}

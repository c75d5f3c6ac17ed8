#pragma once

#include "editor/LineRange.h"

#include <QObject>

#include <functional>
#include <memory>

class EditSurface;
class QAbstractPrintDialog;
class QPrinter;
class QWidget;

// Printing the memo's control lines, all or those of the selected-line
// range, and the page setup. The printer is made on first use and shared
// by the jobs and the setup: what the dialogs set on it holds for the later
// jobs until the program ends.
class PrintController : public QObject {
    Q_OBJECT
public:
    // `window` owns the dialogs; `selectedLines` gives the range the
    // selection print works on.
    PrintController(EditSurface &memo, QWidget &window, std::function<LineRange()> selectedLines,
                    QObject *parent = nullptr);
    ~PrintController() override;

    void printAllLines();
    void printSelectedLines();
    void pageSetup();

    // Whether the last print asked for was of all lines.
    bool printsAllLines() const { return m_allLines; }

private:
    // Gives the print dialog its title as it opens.
    void titlePrintDialog(QAbstractPrintDialog &dialog) const;
    QPrinter &printer();
    // Shows the print dialog, then prints every control line, or those of
    // the selected-line range, as one job.
    void printMemo(bool allLines);
    // False (with the message shown) while a job is being sent.
    bool printerIdle();

    EditSurface &m_memo;
    QWidget &m_window;
    std::function<LineRange()> m_selectedLines;
    std::unique_ptr<QPrinter> m_printer;
    bool m_allLines = false;
    bool m_jobRunning = false;
};

#pragma once

#include <QDialog>

class TForm1;

// The About window: created hidden at start and kept for the whole run.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1 *mainWindow);

private:
    TForm1 *m_main;
};

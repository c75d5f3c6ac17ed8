#pragma once

#include <QWidget>

class TForm1;

// The calendar window: created hidden at start and kept for the whole run;
// closing it only hides it.
class TfmCalender : public QWidget {
    Q_OBJECT
public:
    explicit TfmCalender(TForm1 *mainWindow);

private:
    TForm1 *m_main;
};

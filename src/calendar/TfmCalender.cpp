#include "calendar/TfmCalender.h"

#include "app/Texts.h"
#include "app/TForm1.h"

TfmCalender::TfmCalender(TForm1 *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_main(mainWindow)
{
    setObjectName(QStringLiteral("fmCalender"));
    setWindowTitle(QStringLiteral("カレンダーから日付入力"));
    setFont(QFont(texts::kWindowFontName, 8));
    resize(218, 213);
}

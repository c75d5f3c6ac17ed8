#include "about/TForm2.h"

#include "app/Texts.h"
#include "app/TForm1.h"

TForm2::TForm2(TForm1 *mainWindow) : QDialog(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Velkanについて"));
    setFont(QFont(texts::kWindowFontName, 8));
    setFixedSize(364, 368);
}

// The main window's command that opens the About window.
#include "app/TForm1.h"

#include "about/TForm2.h"
#include "app/ModalDialogs.h"
#include "editor/MemoEdit.h"

#include <QAction>

void TForm1::mnuVersionClick()
{
    if (!m_about)
        return;
    // A window on top would cover the About window: off while it shows. Its
    // close puts the main window on top again.
    if (action(QStringLiteral("mnuFront"))->isChecked())
        setFrontState(false);
    m_about->setWindowOpacity(windowOpacity());
    const QPalette memo = Memo1->palette();
    m_about->setMemoColors(memo.color(QPalette::Base), memo.color(QPalette::Text));
    modal::exec(*m_about);
}

// The main window's web search and link opening.
#include "app/TForm1.h"

#include "app/ModalDialogs.h"
#include "editor/EditSurface.h"
#include "web/SearchAddress.h"
#include "web/WebTexts.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace {

// The web commands' box: "情報", the error icon, OK.
void showInfo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, webtexts::kInfoTitle, text, QMessageBox::Ok, parent);
    modal::exec(box);
}

// Hands a web address to the desktop's browser. Only an http or https
// address with a host goes; nothing is ever run or opened as a local file.
// The outcome is not looked at.
void openInBrowser(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return;
    QDesktopServices::openUrl(url);
}

} // namespace

void TForm1::GKensakuBtnClick()
{
    openInBrowser(web::searchAddress(Edit1->text()));
}

void TForm1::Edit1KeyDown(int key, Qt::KeyboardModifiers)
{
    // Enter searches whatever modifier is held.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        GKensakuBtnClick();
}

void TForm1::mnRGoogoleClick()
{
    const QString selected = m_memo->selText();
    if (selected.isEmpty()) {
        showInfo(this, webtexts::kNothingToSearch);
        return;
    }
    openInBrowser(web::searchAddress(selected));
    m_memo->setSelStart(m_memo->selStart());
    m_memo->setSelLength(0);
}

void TForm1::mnROpenLinkClick()
{
    using V = web::Link::Verdict;
    const web::Link link = web::linkToOpen(m_memo->selText());
    switch (link.verdict) {
    case V::NothingSelected:
        showInfo(this, webtexts::kNoAddressSelected);
        break;
    case V::NoMark:
        showInfo(this, webtexts::kNotAnAddress);
        break;
    case V::NotAtStart:
        break;
    case V::Open:
        openInBrowser(link.address);
        break;
    }
}

#include "web/WebCommands.h"

#include "common/MessageBox.h"
#include "editor/EditSurface.h"
#include "web/SearchAddress.h"
#include "web/WebTexts.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>

namespace {

// The web commands' box: "情報", the error icon, OK.
void showInfo(QWidget *parent, const QString &text)
{
    messagebox::tell(parent, webtexts::kInfoTitle, text, messagebox::Icon::Error);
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

}   // namespace

WebCommands::WebCommands(EditSurface &memo, QLineEdit &noteField, QWidget &window, QObject *parent)
    : QObject(parent), m_memo(memo), m_noteField(noteField), m_window(window)
{
}

void WebCommands::searchNote()
{
    openInBrowser(web::searchAddress(m_noteField.text()));
}

void WebCommands::noteKeyPressed(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        searchNote();
}

void WebCommands::searchSelection()
{
    const QString selected = m_memo.selectedText();
    if (selected.isEmpty()) {
        showInfo(&m_window, webtexts::kNothingToSearch);
        return;
    }
    openInBrowser(web::searchAddress(selected));
    m_memo.setSelectionStart(m_memo.selectionStart());
    m_memo.setSelectionLength(0);
}

void WebCommands::openSelectedLink()
{
    using V = web::Link::Verdict;
    const web::Link link = web::linkToOpen(m_memo.selectedText());
    switch (link.verdict) {
    case V::NothingSelected:
        showInfo(&m_window, webtexts::kNoAddressSelected);
        break;
    case V::NoMark:
        showInfo(&m_window, webtexts::kNotAnAddress);
        break;
    case V::NotAtStart:
        break;
    case V::Open:
        openInBrowser(link.address);
        break;
    }
}

#include "support/TestSupport.h"

#include "app/ModalDialogs.h"
#include "app/TForm1.h"

#include <QDialog>
#include <QPushButton>

namespace testsupport {

ModalScript::ModalScript(Answer answer) : m_answer(std::move(answer))
{
    modal::setHook([this](QDialog &dialog) {
        ShownDialog shown;
        shown.title = dialog.windowTitle();
        shown.className = QString::fromLatin1(dialog.metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            shown.text = box->text();
            shown.icon = box->icon();
        }
        m_shown.append(shown);
        if (m_answer)
            return m_answer(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
            return button ? int(box->standardButton(button)) : int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });
}

ModalScript::~ModalScript()
{
    modal::setHook({});
}

QStringList ModalScript::texts() const
{
    QStringList out;
    for (const ShownDialog &d : m_shown)
        out.append(d.text);
    return out;
}

std::unique_ptr<TForm1> makeForm(const QStringList &arguments)
{
    return std::make_unique<TForm1>(arguments);
}

} // namespace testsupport

/*
 * Builds a question box with Yes, No and, if asked, Cancel, relabelled from the document texts,
 * runs it modally and maps the clicked button back to an Answer.
 */
#include "document/ConfirmBox.h"

#include "common/ModalDialogs.h"
#include "document/DocumentTexts.h"

#include <QMessageBox>
#include <QPushButton>

namespace confirmbox {

Answer ask(QWidget *parent, const QString &text, Answer defaultAnswer, bool withCancel)
{
    namespace t = documenttexts;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, t::kConfirmTitle, text, buttons, parent);
    box.button(QMessageBox::Yes)->setText(t::kYes);
    box.button(QMessageBox::No)->setText(t::kNo);
    if (withCancel)
        box.button(QMessageBox::Cancel)->setText(t::kCancel);
    const auto button = [](Answer answer) {
        return answer == Answer::Yes ? QMessageBox::Yes : answer == Answer::No ? QMessageBox::No : QMessageBox::Cancel;
    };
    box.setDefaultButton(button(defaultAnswer));
    // Escape picks Cancel when it is offered and No otherwise, so closing the box gives that
    // answer.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    const int answer = modal::exec(box);
    if (answer == QMessageBox::Yes)
        return Answer::Yes;
    if (answer == QMessageBox::No)
        return Answer::No;
    // Any other result becomes Cancel, or No when there is no Cancel button.
    return withCancel ? Answer::Cancel : Answer::No;
}

} // namespace confirmbox

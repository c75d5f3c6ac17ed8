/*
 * Builds each Qt message box from a Message and maps the program's Icon, Button and Buttons to
 * Qt's values. show prepares the box, runs it through modal::exec so that a test hook can answer
 * it, and maps the result back. tell and confirm are shapes of show.
 */
#include "common/MessageBox.h"

#include "common/AppTexts.h"
#include "common/ModalDialogs.h"

#include <QMessageBox>
#include <QPushButton>

namespace messagebox {
namespace {

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    // Icon::None ends here, and so does any value outside the enum; the other mappings fall back
    // the same way.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(Button button)
{
    switch (button) {
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The button that Escape or closing the box stands for.
Button lastButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo:
        return Button::No;
    case Buttons::YesNoCancel:
        return Button::Cancel;
    case Buttons::Ok:
        break;
    }
    return Button::Ok;
}

}   // namespace

Button show(QWidget *parent, const Message &message)
{
    QMessageBox box(boxIcon(message.icon), message.title, message.text, standardButtons(message.buttons), parent);
    // The program's own captions; OK keeps Qt's (translated) one.
    if (message.buttons != Buttons::Ok) {
        // Both question shapes have Yes and No, so button() finds them.
        box.button(QMessageBox::Yes)->setText(texts::kYes);
        box.button(QMessageBox::No)->setText(texts::kNo);
    }
    if (message.buttons == Buttons::YesNoCancel)
        box.button(QMessageBox::Cancel)->setText(texts::kCancel);
    box.setDefaultButton(standardButton(message.defaultButton));
    const Button last = lastButton(message.buttons);
    box.setEscapeButton(standardButton(last));
    const int pressed = modal::exec(box);
    // Any other result counts as the last button, whether it is Cancel or an unknown value from a
    // hook; an Ok box always gives Ok.
    if (message.buttons != Buttons::Ok && pressed == QMessageBox::Yes)
        return Button::Yes;
    if (message.buttons != Buttons::Ok && pressed == QMessageBox::No)
        return Button::No;
    return last;
}

void tell(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    show(parent, {title, text, icon, Buttons::Ok, Button::Ok});
}

Answer confirm(QWidget *parent, const QString &text, Buttons buttons, Answer defaultAnswer)
{
    // An Ok box never yields Yes or No, so as a question every answer would be Cancel.
    Q_ASSERT(buttons != Buttons::Ok);
    // Answer maps one to one onto Button: Yes, No, and Cancel for the rest.
    const Button defaultButton = defaultAnswer == Answer::Yes  ? Button::Yes
                                 : defaultAnswer == Answer::No ? Button::No
                                                               : Button::Cancel;
    // Cancel and Ok both become Answer::Cancel; in a YesNo box Escape gives No, not Cancel.
    switch (show(parent, {texts::kConfirmTitle, text, Icon::Question, buttons, defaultButton})) {
    case Button::Yes:
        return Answer::Yes;
    case Button::No:
        return Answer::No;
    case Button::Cancel:
    case Button::Ok:
        break;
    }
    return Answer::Cancel;
}

}   // namespace messagebox

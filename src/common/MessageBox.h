#pragma once

#include <QString>

class QWidget;

// Every message box and question of the program is built here and shown
// through the modal-dialog seam, so a test answers the very box a user sees.
namespace messagebox {

enum class Icon {
    None,
    Question,
    Warning,
    Error
};

enum class Button {
    Ok,
    Yes,
    No,
    Cancel
};

// OK alone, or はい / いいえ with or without キャンセル.
enum class Buttons {
    Ok,
    YesNo,
    YesNoCancel
};

struct Message {
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Button defaultButton = Button::Ok;
};

// Shows the box and returns the button pressed. Escape and closing the box
// count as its last button: キャンセル, else いいえ, else OK.
Button show(QWidget *parent, const Message &message);

// A box with OK only.
void tell(QWidget *parent, const QString &title, const QString &text, Icon icon);

// The answer to a question.
enum class Answer {
    Yes,
    No,
    Cancel
};

// The program's question: titled "確認", with the question icon, はい /
// いいえ and, unless left out, キャンセル. Closing the box counts as the
// last button.
Answer confirm(QWidget *parent, const QString &text, Buttons buttons = Buttons::YesNoCancel,
               Answer defaultAnswer = Answer::Yes);

}   // namespace messagebox

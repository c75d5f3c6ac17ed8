#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the program (message boxes, file, font, colour and
// print dialogs) is shown through exec() here. Tests set a hook that sees the
// real, fully prepared dialog, answers it as a user would and returns the
// result, instead of opening it modally.
namespace modal {

using Hook = std::function<int(QDialog &dialog)>;

int exec(QDialog &dialog);

// An empty hook restores the real modal showing.
void setHook(Hook hook);

}   // namespace modal

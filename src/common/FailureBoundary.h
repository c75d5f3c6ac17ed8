#pragma once

#include "common/Errors.h"

#include <QString>

#include <functional>

class QWidget;

namespace failure {

// The text of the error box: the message, with "." appended when its last
// character sorts above ".".
QString boxText(const QString &message);

// Shows the error box: caption "Velkan2018", error icon, OK.
void report(QWidget *parent, const QString &message);

// Runs one command to completion. Whatever it throws stops here: a
// VelkanError or a std::exception shows the error box, SilentAbort shows
// nothing. Returns false when the command failed.
bool guard(QWidget *parent, const std::function<void()> &command);

// The same where nothing may wait for the user (the program is told to
// end at once): the failure's text goes to standard error instead.
bool guardWithoutDialog(const std::function<void()> &command);

}   // namespace failure

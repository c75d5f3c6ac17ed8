#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// A failure that a command does not handle itself. It travels up to the
// handler boundary, where the error box shows its message.
class VelkanError : public std::exception {
public:
    explicit VelkanError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "VelkanError"; }

private:
    QString m_message;
};

// Ends a command quietly: the handler boundary drops it without a message.
struct SilentAbort {};

namespace failure {

// The text of the error box: the message, with "." appended when its last
// character sorts above ".".
QString boxText(const QString &message);

// Shows the error box: caption "Velkan2018", error icon, OK.
void report(QWidget *parent, const QString &message);

// Runs one handler to completion. Whatever it throws stops here: a
// VelkanError or a std::exception shows the error box, SilentAbort shows
// nothing. Returns false when the handler failed.
bool guard(QWidget *parent, const std::function<void()> &handler);

} // namespace failure

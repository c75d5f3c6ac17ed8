#pragma once

#include <QString>

#include <exception>

// A failure that a command does not handle itself. It travels up to the
// failure boundary, where the error box shows its message.
class VelkanError : public std::exception {
public:
    explicit VelkanError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "VelkanError"; }

private:
    QString m_message;
};

// Ends a command quietly: the failure boundary drops it without a message.
struct SilentAbort {};

// Work given up on the way because its result is no longer wanted (a load
// the user abandoned by closing the window or opening another file).
struct WorkCancelled {};

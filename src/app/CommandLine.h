#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line, read before anything else starts, so that the help and
// the version need neither a window nor a display. Options are recognised
// up to "--"; every other argument is a file name. Of Qt's own options only
// -platform is taken, and handed on to Qt; no file name is ever left for Qt
// to take as one of its options.
namespace commandline {

enum class Action {
    Run,       // start the program with `files`
    Help,      // print helpText() on standard output and end
    Version,   // print versionText() on standard output and end
    Refuse,    // print refusalText() on standard error and end with kUsageError
};

struct Request {
    Action action = Action::Run;
    // The arguments that are no options, in order, empty ones included; the
    // first non-empty one names the file to open.
    QStringList files;
    // The Qt platform plugin asked for with -platform NAME (or --platform
    // NAME), the last one given.
    std::optional<QString> platform;
    // The option refused, as it was given; valueMissing when it is known
    // but its value is missing (-platform at the end).
    QString refused;
    bool valueMissing = false;
};

// The exit code of a command line that is refused.
inline constexpr int kUsageError = 2;

// Reads the arguments that follow the program's name. An argument that
// starts with "-" is an option (a lone "-" is a file name), until "--",
// after which every argument is a file name. The first option that is not
// known, or that asks for the help or the version, decides.
Request parse(const QStringList &arguments);

QString helpText();
QString versionText();
QString refusalText(const QString &option);
QString missingValueText(const QString &option);
// The one of the two that tells why the request was refused.
QString refusalText(const Request &request);

}   // namespace commandline

#pragma once

#include <QString>
#include <QStringList>

// The command line, read before anything else starts, so that the help and
// the version need neither a window nor a display. Options are recognised
// up to "--"; every other argument is a file name, and none is left for Qt
// to take as one of its own options.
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
    // The option refused, as it was given.
    QString refused;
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

} // namespace commandline

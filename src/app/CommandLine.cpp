/*
 * Turns the program's arguments into one Request, read left to right. Plain arguments collect as
 * files and -platform stores its value, until an option decides the outcome at once: help,
 * version, or refusal of an unknown option or a -platform with no value. The text functions fill
 * the command-line message templates with the program's title.
 */
#include "app/CommandLine.h"

#include "app/CommandLineTexts.h"
#include "common/AppTexts.h"

namespace commandline {

Request parse(const QStringList &arguments)
{
    Request request;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A file name is any argument after "--", any argument without a leading "-" (the empty
        // string included), or a lone "-".
        if (!options || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            request.files.append(argument);
        } else if (argument == QLatin1String("--")) {
            options = false;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returns at once and drops the files and platform read so far: for "a --bogus -h" the
            // result is Refuse for "--bogus", because it comes first.
            return {Action::Help, {}, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            return {Action::Version, {}, {}, {}};
        } else if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")) {
            // Qt's spelling, with the name as the next argument.
            if (i + 1 == arguments.size())
                return {Action::Refuse, {}, {}, argument, true};
            // The next argument is taken as the name even when it starts with "-"; a later
            // -platform replaces it.
            request.platform = arguments.at(++i);
        } else {
            return {Action::Refuse, {}, {}, argument};
        }
    }
    return request;
}

QString helpText()
{
    return commandlinetexts::kHelp.arg(texts::kAppTitle);
}

QString versionText()
{
    return commandlinetexts::kVersion.arg(texts::kAppTitle, QStringLiteral(VELKAN_VERSION));
}

QString refusalText(const QString &option)
{
    return commandlinetexts::kUnknownOption.arg(texts::kAppTitle, option);
}

QString missingValueText(const QString &option)
{
    return commandlinetexts::kMissingValue.arg(texts::kAppTitle, option);
}

QString refusalText(const Request &request)
{
    return request.valueMissing ? missingValueText(request.refused) : refusalText(request.refused);
}

}   // namespace commandline

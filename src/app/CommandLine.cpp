#include "app/CommandLine.h"

#include "app/CommandLineTexts.h"
#include "common/AppTexts.h"

namespace commandline {

Request parse(const QStringList &arguments)
{
    Request request;
    bool options = true;
    for (const QString &argument : arguments) {
        if (!options || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            request.files.append(argument);
        } else if (argument == QLatin1String("--")) {
            options = false;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return {Action::Help, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            return {Action::Version, {}, {}};
        } else {
            return {Action::Refuse, {}, argument};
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

} // namespace commandline

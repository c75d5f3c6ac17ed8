/*
 * Turns anything a command throws into one report: guard and guardWithoutDialog both hand the
 * command to run, and differ only in where the message goes, the error box or a line on standard
 * error, each passed through boxText.
 */
#include "common/FailureBoundary.h"

#include "common/AppTexts.h"
#include "common/MessageBox.h"

#include <cstdio>

namespace failure {

QString boxText(const QString &message)
{
    // Compares the last UTF-16 unit with '.': "Failed" becomes "Failed.", while "Done." or "Oh!"
    // stays as it is, and an empty message gets nothing.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void report(QWidget *parent, const QString &message)
{
    messagebox::tell(parent, texts::kAppTitle, boxText(message), messagebox::Icon::Error);
}

namespace {

template <typename Report>
bool run(const std::function<void()> &command, Report &&report)
{
    // Only these three are caught; anything else thrown passes on to the caller.
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const VelkanError &error) {
        report(error.message());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

}   // namespace

bool guard(QWidget *parent, const std::function<void()> &command)
{
    return run(command, [parent](const QString &message) { report(parent, message); });
}

bool guardWithoutDialog(const std::function<void()> &command)
{
    return run(command, [](const QString &message) {
        const QByteArray line = (texts::kAppTitle + QStringLiteral(": ") + boxText(message) + u'\n').toLocal8Bit();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    });
}

}   // namespace failure

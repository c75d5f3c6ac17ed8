#include "common/FailureBoundary.h"

#include "common/ModalDialogs.h"
#include "common/AppTexts.h"

#include <QMessageBox>

namespace failure {

QString boxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void report(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, texts::kAppTitle, boxText(message), QMessageBox::Ok, parent);
    modal::exec(box);
}

bool guard(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const VelkanError &error) {
        report(parent, error.message());
    } catch (const std::exception &error) {
        report(parent, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace failure

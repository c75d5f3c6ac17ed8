/*
 * Turns failures that escape a handler into an error box: guard catches what the handler throws
 * and hands its text, passed through boxText, to the current presenter, which by default is a
 * modal critical box with an OK button.
 */
#include "app/Failure.h"

#include "app/Texts.h"

#include <QMessageBox>

namespace failure {
namespace {

void showErrorBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, texts::kAppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

Presenter &presenter()
{
    // One presenter serves the whole process; setPresenter swaps it, and an empty replacement
    // restores the box.
    static Presenter current = showErrorBox;
    return current;
}

} // namespace

QString boxText(const QString &message)
{
    // "Saved" becomes "Saved.", while "Done!" stays as it is, since "!" sorts below ".".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void setPresenter(Presenter replacement)
{
    presenter() = replacement ? std::move(replacement) : Presenter(showErrorBox);
}

void report(QWidget *parent, const QString &message)
{
    presenter()(parent, boxText(message));
}

bool guard(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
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

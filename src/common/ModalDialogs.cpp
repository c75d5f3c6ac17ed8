/*
 * Routes every modal dialog through one static hook: when a hook is set it answers the dialog,
 * otherwise the dialog runs exec itself.
 */
#include "common/ModalDialogs.h"

#include <QDialog>

namespace modal {
namespace {

Hook &hook()
{
    static Hook current;
    return current;
}

}   // namespace

int exec(QDialog &dialog)
{
    if (hook())
        return hook()(dialog);
    return dialog.exec();
}

void setHook(Hook replacement)
{
    hook() = std::move(replacement);
}

}   // namespace modal

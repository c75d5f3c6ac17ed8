/*
 * An event filter that, on each shortcut-override query, stops the watched control from claiming
 * any key combination in the list given at construction.
 */
#include "app/ShortcutGuard.h"

#include <QKeyEvent>

ShortcutGuard::ShortcutGuard(QList<QKeySequence> shortcuts, QObject *parent)
    : QObject(parent), m_shortcuts(std::move(shortcuts))
{
}

bool ShortcutGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_shortcuts.contains(QKeySequence(key->keyCombination()))) {
            // Left unaccepted, the key goes to the menu's shortcut.
            event->ignore();
            // Returning true also keeps the control from seeing the query at all.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

// Keeps an editing control from claiming the main menu's shortcuts, so that
// Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A typed in the memo or in the
// one-line field run the menu's commands instead of the control's own keys.
class ShortcutGuard : public QObject {
    Q_OBJECT
public:
    ShortcutGuard(QList<QKeySequence> shortcuts, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QKeySequence> m_shortcuts;
};

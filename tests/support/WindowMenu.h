#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

// The item of the window menu of window (its one menu) whose text is text, or null.
inline QAction* WindowMenuItem(const QWidget& window, const QString& text) {
    for (QAction* action : window.findChild<QMenu*>()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

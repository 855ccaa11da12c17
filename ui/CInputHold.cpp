/*
 * Filters the events of the whole application from construction to destruction, so the
 * QCoreApplication must exist before this object and outlive it.
 */
#include "ui/CInputHold.h"

#include <QCoreApplication>
#include <QEvent>

CInputHold::CInputHold() {
    QCoreApplication::instance()->installEventFilter(this);
}

CInputHold::~CInputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CInputHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    case QEvent::Close:
        // A close event starts out accepted, so swallowing it without ignore() would still let the
        // window close. One from the program's own close() is not spontaneous and passes.
        if (event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

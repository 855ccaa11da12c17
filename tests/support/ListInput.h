#pragma once

#include "tests/support/MonitorProbe.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

// What a person does to a list in the dialog: clicks a row, presses a key, speaks into a take.

// The middle of the row's first cell, scrolled into view first.
inline QPoint RowCentre(QAbstractItemView* list, int row) {
    list->scrollTo(list->model()->index(row, 0));
    return list->visualRect(list->model()->index(row, 0)).center();
}

inline void Click(QAbstractItemView* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, RowCentre(list, row));
}

// Presses and releases the key on the widget; autoRepeat as when a key is held down.
inline void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = {},
                  bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &release);
}

// Lets the running take capture some sound: the monitor has drawn at least two buffers
// since the take started.
inline void Speak() {
    EXPECT_TRUE(MonitorHasDrawn()) << "no sound reached the take";
}

// One take of the row as a person records it: a click on it, Enter, some sound, Enter.
inline void RecordTake(QAbstractItemView* list, int row) {
    Click(list, row);
    Press(list, Qt::Key_Return);
    Speak();
    Press(list, Qt::Key_Return);
}

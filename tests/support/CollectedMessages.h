#pragma once

#include "platform/CUserMessages.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

// What the program would show the user in a message box, collected instead of shown: hand it
// to the settings, the dialog or the session under test and read Texts(). Any thread may
// show a message.
class CCollectedMessages final : public CUserMessages {
public:
    void Show(const QString& text) override {
        const QMutexLocker lock(&m_mutex);
        m_texts << text;
    }
    QStringList Texts() const {
        const QMutexLocker lock(&m_mutex);
        return m_texts;
    }
    void Clear() {
        const QMutexLocker lock(&m_mutex);
        m_texts.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
};

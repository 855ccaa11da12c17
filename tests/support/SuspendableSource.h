#pragma once

#include "tests/support/ServerModule.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

// A silent source of this process's own on the private sound server, which the test suspends
// and resumes (pactl suspend-source) as the server does to an input that is put to sleep:
// while suspended it delivers nothing.
class SuspendableSource {
public:
    SuspendableSource()
        : m_name(QStringLiteral("suspendable%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++s_count)),
          m_module({"module-null-source", "source_name=" + m_name, "rate=44100", "channels=1"}) {}

    bool IsLoaded() const { return m_module.IsLoaded(); }
    const QString& Name() const { return m_name; }
    // True when the server did it.
    bool Suspend(bool on) const {
        return QProcess::execute("pactl", {"suspend-source", m_name, on ? "1" : "0"}) == 0;
    }

private:
    static inline int s_count = 0;
    QString m_name;
    ServerModule m_module;
};

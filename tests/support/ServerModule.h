#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A module loaded into the private sound server (pactl load-module) for as long as this lives.
class ServerModule {
public:
    explicit ServerModule(const QStringList& arguments) {
        QProcess pactl;
        pactl.start("pactl", QStringList{"load-module"} + arguments);
        if (pactl.waitForFinished(10000) && pactl.exitCode() == 0) {
            m_index = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        }
    }
    ~ServerModule() { Unload(); }
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    bool IsLoaded() const { return !m_index.isEmpty(); }
    // Takes it out of the server now, as when a device is unplugged.
    void Unload() {
        if (!m_index.isEmpty()) {
            QProcess::execute("pactl", {"unload-module", m_index});
            m_index.clear();
        }
    }

private:
    QString m_index;
};

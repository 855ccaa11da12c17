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

// A null sink renders its first two seconds ahead as it is loaded, so that its monitor
// delivers nothing for that long and what is played into it then is heard only seconds
// later; it runs at its clients' pace only from then on. Waits until sound flows from the
// sink's monitor at a low latency, as on a sink that has been there for a while (an idle one
// goes back to its long blocks once the listener has gone). False when none came.
inline bool AwaitSettledSink(const QString& sink) {
    QProcess listener;
    listener.start("parec", {"--device=" + sink + ".monitor", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=1", "--latency-msec=10"});
    qint64 heard = 0;
    while (heard < 8820 && listener.waitForReadyRead(10000)) {
        heard += listener.readAll().size();
    }
    listener.terminate();
    listener.waitForFinished();
    return heard >= 8820;
}

#pragma once

#include "AudioTestSupport.h"
#include "tests/support/ServerModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

// A null sink of this test's own on the private server, made the default sink of this
// process's sound clients (PULSE_SINK) while it lives, so that tests playing at the same
// time never hear each other's sound.
class PrivateSink {
public:
    PrivateSink()
        : m_name(QStringLiteral("sonimer_test_%1").arg(QCoreApplication::applicationPid())),
          m_previous(qgetenv("PULSE_SINK")), m_hadPrevious(qEnvironmentVariableIsSet("PULSE_SINK")),
          m_module({"module-null-sink", "sink_name=" + m_name, "rate=44100", "channels=1"}) {
        qputenv("PULSE_SINK", m_name.toUtf8());
    }
    ~PrivateSink() {
        if (m_hadPrevious) {
            qputenv("PULSE_SINK", m_previous);
        } else {
            qunsetenv("PULSE_SINK"); // an empty name would be a sink that does not exist
        }
    }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    bool IsLoaded() const { return m_module.IsLoaded(); }
    QString Monitor() const { return m_name + ".monitor"; }

private:
    QString m_name;
    QByteArray m_previous;
    bool m_hadPrevious;
    ServerModule m_module;
};

// Records what reaches a sink, through its monitor source.
class SinkListener {
public:
    SinkListener(const QString& monitor, const QString& rawPath) : m_rawPath(rawPath) {
        m_parec.start("parec", {"--device=" + monitor, "--raw", "--format=s16le", "--rate=44100",
                                "--channels=1", "--latency-msec=10", rawPath});
    }
    ~SinkListener() {
        m_parec.terminate();
        m_parec.waitForFinished();
    }
    // Once sound flows from the monitor the sink runs at the listener's pace.
    bool WaitUntilListening() {
        return m_parec.waitForStarted() && WaitFor([&] { return HeardBytes() >= 8820; });
    }
    // Bytes of sound heard so far.
    qint64 HeardBytes() const { return QFileInfo(m_rawPath).size(); }
    std::vector<std::int16_t> Stop() {
        m_parec.terminate();
        m_parec.waitForFinished();
        const QByteArray raw = ReadFileBytes(m_rawPath);
        std::vector<std::int16_t> samples(size_t(raw.size()) / 2);
        std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
        return samples;
    }

private:
    QString m_rawPath;
    QProcess m_parec;
};

#pragma once

#include "AudioTestSupport.h"

#include <QFileInfo>
#include <QProcess>

// Records what reaches the private server's null sink, through its monitor source.
class SinkListener {
public:
    explicit SinkListener(const QString& rawPath) : m_rawPath(rawPath) {
        m_parec.start("parec", {"--device=null.monitor", "--raw", "--format=s16le", "--rate=44100",
                                "--channels=1", "--latency-msec=10", rawPath});
    }
    ~SinkListener() {
        m_parec.terminate();
        m_parec.waitForFinished();
    }
    // Once sound flows from the monitor the sink runs at the listener's pace.
    bool WaitUntilListening() {
        return m_parec.waitForStarted() &&
               WaitFor([&] { return QFileInfo(m_rawPath).size() >= 8820; });
    }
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

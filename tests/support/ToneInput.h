#pragma once

#include "tests/support/ServerModule.h"
#include "tests/support/TonePlayer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtGlobal>

#include <memory>

// A sound input for tone-marked takes, on the private sound server: a null sink of its own
// that TonePlayer plays the tones into, and the source that records them, which this process's
// sound clients use while it lives (PULSE_SOURCE). Every one is new, with a name of its own,
// so the first take from it opens a record stream of its own on a sink that nothing has
// played into, and tests running side by side never hear each other.
class ToneInput {
public:
    enum class Kind {
        // The sink's monitor, one low-latency stream playing silence into the sink all the
        // while and the tones within it.
        Steady,
        // The sink's monitor, each tone by a short stream of its own into the idle sink: the
        // sink runs in its own long blocks until a client asks for less, and starts and stops
        // with every tone.
        Idle,
        // What is played into the sink, delivered in bursts of two seconds once played
        // (tools/block-source.sh), the tones by one stream playing throughout.
        Blocks,
    };
    static const char* Name(Kind kind) {
        return kind == Kind::Steady ? "steady" : kind == Kind::Idle ? "idle" : "blocks";
    }

    explicit ToneInput(Kind kind)
        : m_sink(
              QStringLiteral("tones_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_count)),
          m_source(kind == Kind::Blocks ? m_sink + "_blocks" : m_sink + ".monitor"),
          m_player(m_sink, kind == Kind::Idle ? TonePlayer::Streams::OnePerTone
                                              : TonePlayer::Streams::Throughout),
          m_previousSource(qgetenv("PULSE_SOURCE")),
          m_hadSource(qEnvironmentVariableIsSet("PULSE_SOURCE")) {
        m_ready = (kind == Kind::Blocks ? StartRelay() : LoadSink()) && m_player.Start() &&
                  AwaitSettledSink(m_sink);
        qputenv("PULSE_SOURCE", m_source.toUtf8());
    }
    ~ToneInput() {
        m_player.Stop();
        if (m_hadSource) {
            qputenv("PULSE_SOURCE", m_previousSource);
        } else {
            qunsetenv("PULSE_SOURCE");
        }
        if (m_relay.state() != QProcess::NotRunning) {
            m_relay.terminate(); // the relay unloads its sink and source
            m_relay.waitForFinished(10000);
        }
    }
    ToneInput(const ToneInput&) = delete;
    ToneInput& operator=(const ToneInput&) = delete;

    bool IsReady() const { return m_ready; }
    // Brings the sink out of its long blocks again (see AwaitSettledSink), for a run that
    // begins a while after the input was made.
    bool Settle() const { return AwaitSettledSink(m_sink); }
    const QString& Source() const { return m_source; }
    // Plays a tone of hz for seconds into the sink, delay after this call.
    void Play(double hz, double seconds, double delay) { m_player.Play(hz, seconds, delay); }
    // See TonePlayer::PlayClip and SetNoise.
    void PlayClip(std::vector<std::int16_t> clip, double delay) {
        m_player.PlayClip(std::move(clip), delay);
    }
    void SetNoise(double db) { m_player.SetNoise(db); }
    // See TonePlayer::LatestStart.
    double LatestToneStart() { return m_player.LatestStart(); }

private:
    bool LoadSink() {
        m_sinkModule = std::make_unique<ServerModule>(
            QStringList{"module-null-sink", "sink_name=" + m_sink, "rate=44100", "channels=1"});
        return m_sinkModule->IsLoaded();
    }
    // The relay's FIFO lies in the server's own folder, which the server may write to.
    bool StartRelay() {
        m_relay.start("bash", {QStringLiteral(SONIMER_SOURCE_DIR "/tools/block-source.sh"), m_sink,
                               m_source, qEnvironmentVariable("SONIMER_TEST_PULSE_DIR")});
        return m_relay.waitForReadyRead(10000) && m_relay.readLine().trimmed() == "ready";
    }

    static inline int s_count = 0;
    QString m_sink;
    QString m_source;
    std::unique_ptr<ServerModule> m_sinkModule;
    QProcess m_relay;
    TonePlayer m_player;
    QByteArray m_previousSource;
    bool m_hadSource;
    bool m_ready = false;
};

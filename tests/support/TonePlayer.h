#pragma once

#include <QByteArray>
#include <QString>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <random>
#include <vector>

// How loud every tone plays: 0.3 of full scale.
constexpr double kToneAmplitude = 0.3 * 32767;

// Plays tones into a sink of the sound server at moments given as a delay after a call, as
// someone speaking at a known moment. Its own mainloop thread writes them, so the caller may
// sleep or block meanwhile.
class TonePlayer {
public:
    enum class Streams {
        // Each tone through a playback stream of its own (10 ms of buffer), connected at the
        // tone's moment and gone once it has played: the sink idles between tones.
        OnePerTone,
        // One playback stream (20 ms of buffer) that plays silence from Start on and every tone
        // within it: the sink runs all the while.
        Throughout,
    };

    TonePlayer(const QString& sink, Streams streams) : m_sink(sink.toUtf8()), m_streams(streams) {}
    ~TonePlayer() { Stop(); }
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Connects to the server PULSE_SERVER names; with Throughout, the silence plays once this
    // returns true.
    bool Start() {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "sonimer tone player");
        pa_context_set_state_callback(m_context, &TonePlayer::OnContextState, this);
        pa_threaded_mainloop_lock(m_loop);
        bool ready = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
                     pa_threaded_mainloop_start(m_loop) >= 0 && AwaitContext();
        if (ready && m_streams == Streams::Throughout) {
            m_silence = Connect(20, &TonePlayer::OnSilenceWanted, this);
            ready = AwaitStream(m_silence);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }

    // How long after its moment the sink began to take the tone that it took latest, in
    // seconds: a tone by a stream of its own into a null sink that renders seconds ahead
    // waits for the sink's next render. 0 while none has been taken, and for tones within
    // the stream playing throughout, which the sink takes as they come.
    double LatestStart() {
        pa_threaded_mainloop_lock(m_loop);
        pa_usec_t latest = 0;
        for (const Tone& tone : m_tones) {
            latest = std::max(latest, tone.taken - std::min(tone.taken, tone.at));
        }
        pa_threaded_mainloop_unlock(m_loop);
        return double(latest) / PA_USEC_PER_SEC;
    }

    // Plays a sine of hz for seconds, delay after this call.
    void Play(double hz, double seconds, double delay) {
        PlayTone(Tone{this, hz, std::size_t(seconds * kRate), 0}, delay);
    }
    // Plays clip (44100 Hz mono, as a recorded sentence), delay after this call.
    void PlayClip(std::vector<std::int16_t> clip, double delay) {
        Tone tone{this, 0, clip.size(), 0};
        tone.clip = std::make_shared<const std::vector<std::int16_t>>(std::move(clip));
        PlayTone(std::move(tone), delay);
    }
    // With Throughout: white noise of db (RMS, dB of full scale) under everything from now on.
    void SetNoise(double db) {
        pa_threaded_mainloop_lock(m_loop);
        m_noise = 32768 * std::pow(10, db / 20);
        pa_threaded_mainloop_unlock(m_loop);
    }

    // Ends every stream at once, tones still to come or not.
    void Stop() {
        if (!m_loop) {
            return;
        }
        pa_threaded_mainloop_stop(m_loop);
        for (Tone& tone : m_tones) {
            Release(tone.stream);
        }
        Release(m_silence);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }

private:
    static constexpr double kRate = 44100;

    struct Tone {
        TonePlayer* player;
        double hz;
        std::size_t samples;
        pa_usec_t at; // when its first sample is written
        std::size_t written = 0;
        // With OnePerTone, when the sink began to take its samples: its stream asks for more
        // once the sink has taken some of what the first write gave it.
        pa_usec_t taken = 0;
        pa_stream* stream = nullptr;                             // its own, with OnePerTone
        std::shared_ptr<const std::vector<std::int16_t>> clip{}; // played in place of the sine

        bool Done() const { return written >= samples; }
        // Adds its next samples to out from offset on.
        void AddTo(std::vector<std::int16_t>& out, std::size_t offset) {
            for (std::size_t i = offset; i < out.size() && !Done(); ++i, ++written) {
                const double sample =
                    clip ? (*clip)[written]
                         : kToneAmplitude * std::sin(2 * M_PI * hz * double(written) / kRate);
                out[i] = std::int16_t(std::clamp(out[i] + sample, -32768.0, 32767.0));
            }
        }
    };

    void PlayTone(Tone tone, double delay) {
        pa_threaded_mainloop_lock(m_loop);
        tone.at = pa_rtclock_now() + pa_usec_t(delay * PA_USEC_PER_SEC);
        Tone& played = m_tones.emplace_back(std::move(tone));
        if (m_streams == Streams::OnePerTone) {
            pa_context_rttime_new(m_context, played.at, &TonePlayer::OnToneMoment, &played);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

    static void Release(pa_stream*& stream) {
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
    }

    // Loop lock held, as in all that follows.
    bool AwaitContext() {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
                return state == PA_CONTEXT_READY;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    bool AwaitStream(pa_stream* stream) {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state)) {
                return state == PA_STREAM_READY;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    pa_stream* Connect(unsigned bufferMs, pa_stream_request_cb_t wanted, void* userdata) {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(kRate), 1};
        pa_stream* stream = pa_stream_new(m_context, "tone", &spec, nullptr);
        pa_stream_set_state_callback(stream, &TonePlayer::OnStreamState, this);
        pa_stream_set_write_callback(stream, wanted, userdata);
        const std::uint32_t bytes = std::uint32_t(kRate * 2 * bufferMs / 1000);
        const pa_buffer_attr attr{std::uint32_t(-1), bytes, std::uint32_t(-1), std::uint32_t(-1),
                                  std::uint32_t(-1)};
        pa_stream_connect_playback(stream, m_sink.constData(), &attr, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr);
        return stream;
    }

    static void OnContextState(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<TonePlayer*>(self)->m_loop, 0);
    }
    static void OnStreamState(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<TonePlayer*>(self)->m_loop, 0);
    }

    static void OnToneMoment(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                             void* userdata) {
        api->time_free(event);
        auto* tone = static_cast<Tone*>(userdata);
        tone->stream = tone->player->Connect(10, &TonePlayer::OnToneWanted, tone);
    }
    static void OnToneWanted(pa_stream* stream, size_t bytes, void* userdata) {
        auto* tone = static_cast<Tone*>(userdata);
        if (tone->Done()) {
            return;
        }
        if (tone->written > 0 && tone->taken == 0) {
            // It asks for about what the sink has taken since it began.
            tone->taken = pa_rtclock_now() - pa_usec_t(double(bytes / 2) / kRate * PA_USEC_PER_SEC);
        }
        std::vector<std::int16_t> samples(std::min(bytes / 2, tone->samples - tone->written));
        tone->AddTo(samples, 0);
        pa_stream_write(stream, samples.data(), samples.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        if (tone->Done()) {
            pa_operation_unref(pa_stream_drain(stream, &TonePlayer::OnToneDrained, tone));
        }
    }
    static void OnToneDrained(pa_stream*, int, void* userdata) {
        Release(static_cast<Tone*>(userdata)->stream);
    }

    // Silence, with every tone whose moment falls within it from that moment on.
    static void OnSilenceWanted(pa_stream* stream, size_t bytes, void* self) {
        auto* player = static_cast<TonePlayer*>(self);
        std::vector<std::int16_t> samples(bytes / 2, 0);
        if (player->m_noise > 0) {
            std::normal_distribution<double> normal(0, player->m_noise);
            for (std::int16_t& sample : samples) {
                sample = std::int16_t(std::clamp(normal(player->m_random), -32768.0, 32767.0));
            }
        }
        const pa_usec_t now = pa_rtclock_now();
        for (Tone& tone : player->m_tones) {
            const bool begun = tone.written > 0;
            const double ahead =
                !begun && tone.at > now ? double(tone.at - now) / PA_USEC_PER_SEC : 0;
            if (!tone.Done() && ahead * kRate < double(samples.size())) {
                tone.AddTo(samples, std::size_t(ahead * kRate));
            }
        }
        pa_stream_write(stream, samples.data(), samples.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
    }

    QByteArray m_sink;
    Streams m_streams;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_silence = nullptr;
    std::list<Tone> m_tones; // stable addresses: the loop's callbacks hold them
    double m_noise = 0;      // the noise's standard deviation in sample units; 0: none
    std::mt19937 m_random{1};
};

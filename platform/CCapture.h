#pragma once

#include "platform/CInputStream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One capture: the span of an input stream between the moment of Start and the moment of
// Finish, which its reader takes out of the stream's ring as it arrives. The moments are
// placed on the stream's timeline by the server's timing (StreamMark), so the sound of a
// moment is recorded with it however late its source delivers it; sound from before the
// input opened does not exist, and a start before it begins at the input's first sound (the
// status says how late). Sound the ring lets go before the reader takes it is lost and
// counted. After Finish the reader goes on taking the sound up to the end as it arrives; once
// it has all of it, or the server or the input went away (with the sound up to that
// moment), or the wait for a stalled source ran out, the capture is over.
//
// The loop thread only looks, for each fragment, whether the reader is to be woken: once the
// sound up to the end is in, or the capture ended by itself. The reader takes the rest on its
// own schedule.
class CCapture final : public CInputStream::Tap {
public:
    struct Status {
        SoundFailure failure; // why it ended by itself; none after a Finish
        // Sound that left the ring unread, never came before the end, or was never delivered:
        // the input stalled for longer than it may pause (CInputStream::TimeOf).
        std::uint64_t lostBytes = 0;
        std::uint64_t overruns = 0; // overruns the server reported while it ran
        // How far the start lay before the input's first sound (it opened later, within the
        // pause a source may make); a later first sound is a stall, and lost.
        std::uint64_t lateStartBytes = 0;
        std::string inputName; // the description of the input it recorded from
    };

    // wake runs with the stream's Mutex() held, on any thread: it only signals the reader.
    // arrived, when not null, runs likewise on the loop thread each time new sound of the
    // running capture reaches the ring: it only signals whoever watches it (Watch).
    CCapture(CInputStream& stream, std::function<void()> wake, std::function<void()> arrived = {});
    ~CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // Attaches to the stream for spec, connecting to the server when needed.
    SoundFailure Open(const pa_sample_spec& spec);
    // Records from this moment, opening the stream when it does not run (in fragments of at
    // most fragmentBytes). following: where the capture that finished last ended, when that
    // was a moment ago, so a take that follows on from the last neither loses nor repeats a
    // sample.
    SoundFailure Start(bool following, std::uint32_t fragmentBytes);
    // Ends the capture at this moment; returns at once.
    void Finish();
    // Ends it at once: the sound that has arrived is still taken, what has not is lost.
    void EndNow();
    // While the capture runs, Take holds back the last lookahead bytes of what has arrived, so
    // a listener that Peeks ahead may still end the capture inside them (EndAt).
    void HoldBack(std::uint64_t lookahead);
    // Ends the capture at stream position, at or after the sound taken so far, when neither
    // Finish nor a failure has ended it; the next capture that follows on begins exactly
    // there. True when it ends there. Not with the loop lock held.
    bool EndAt(std::uint64_t position);

    // The reader's side. The sound ready now from where the last span ended, at most most
    // bytes of it; empty when none is.
    SoundSpan Take(size_t most);
    // The sound that has arrived after what Peek gave last (and not before the cursor), at
    // most most bytes of it, held back from Take or not; empty when none has.
    SoundSpan Peek(size_t most);
    // Appends to into a copy of the sound that has arrived since the last Watch, from the
    // capture's start on (what the ring let go meanwhile is skipped), held back from Take or
    // not: what a monitor shows. False when none has. Any thread.
    bool Watch(std::vector<char>& into);
    // After the reader wrote span out: what of it the ring overwrote meanwhile (a reader that
    // stalled for the ring's length) counts as lost.
    void Release(const SoundSpan& span);
    // Nothing more comes: the reader has taken everything up to the end.
    bool IsOver();
    Status GetStatus() const;

private:
    void OnSound() override;
    void OnBroken(const SoundFailure& why) override;
    // Mutex() held, as the rest below.
    bool Position();
    std::uint64_t Reach() const;
    std::uint64_t TakeLimit() const;
    std::optional<std::uint64_t> End() const;
    void WakeAtEnd();
    static void OnFinishTimeout(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                void* self);

    CInputStream& m_stream;
    const std::function<void()> m_wake;
    const std::function<void()> m_arrived;
    bool m_bAttached = false;
    bool m_bStarted = false;
    bool m_bPositioned = false; // the start mark is placed and the cursor set
    bool m_bFinishing = false;  // the end mark is set
    bool m_bWoken = false;      // the reader was told that the end is in
    SoundFailure m_failure;
    std::uint64_t m_nCursor = 0;  // the next stream position to take
    std::uint64_t m_nPeeked = 0;  // the next stream position to peek at
    std::uint64_t m_nWatched = 0; // the next stream position to watch
    std::uint64_t m_nLookahead = 0;
    // Where the capture was cut short: the server or input went away, the wait for the end ran
    // out, or EndNow.
    std::optional<std::uint64_t> m_cutAt;
    std::shared_ptr<StreamMark> m_pStartMark;
    std::shared_ptr<StreamMark> m_pEndMark;
    std::uint64_t m_nLostBytes = 0;
    std::uint64_t m_nLateStartBytes = 0;
    std::uint64_t m_nOverrunsAtStart = 0;
    pa_time_event* m_pFinishTimer = nullptr; // loop lock
};

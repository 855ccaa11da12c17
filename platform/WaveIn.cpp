#include "platform/WaveIn.h"

#include "platform/CInputStream.h"
#include "platform/CWinThread.h"
#include "platform/ServerErrorText.h"
#include "platform/SoundSources.h"
#include "platform/WaveCallFailure.h"
#include "platform/WaveHeader.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <deque>

namespace {

// How long a device that finishes now waits for the sound up to its end beyond the time that
// sound needs to arrive at the pace of the stream: as long as the source may pause. A source
// that stalls longer loses the rest. Loop lock held.
std::chrono::milliseconds FinishWait(CInputStream& stream) {
    std::lock_guard lock(stream.Mutex());
    return stream.LongestPause();
}

} // namespace

namespace {

// The stream that waveInKeepOpen keeps open, null when none is; user-interface thread.
CInputStream*& KeptOpenStream() {
    static CInputStream* kept = nullptr;
    return kept;
}

} // namespace

// A tap on the process's input stream. Everything in it is guarded by the stream's mutex.
struct WaveInDevice final : CInputStream::Tap {
    explicit WaveInDevice(CInputStream& input) : stream(input) {}

    CInputStream& stream;
    pa_sample_spec spec{};
    std::shared_ptr<CThreadQueue> thread; // where its buffers go back
    std::deque<WAVEHDR*> queue;
    bool started = false;
    bool positioned = false; // the start mark is placed and the cursor set
    bool finishing = false;  // the end is set; buffers fill up to it, then all come back
    bool done = false;       // everything handed back: no more sound for this device
    MMRESULT failure = MMSYSERR_NOERROR;
    std::uint64_t cursor = 0; // next stream position to hand out
    std::shared_ptr<StreamMark> startMark;
    std::shared_ptr<StreamMark> endMark;
    std::uint64_t lostBytes = 0;
    std::uint64_t lateStartBytes = 0;
    std::uint64_t overrunsAtStart = 0;
    pa_time_event* finishTimer = nullptr; // loop lock

    void OnSound() override { Feed(); }
    void OnBroken(MMRESULT why) override;
    void Feed();
    bool Position();
    void SkipLost();
    void HandBack(WAVEHDR* header);
    void HandBackAll();
    void Finish(UINT message, WPARAM code);
    static void OnFinishTimeout(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                void* self);
};

void WaveInDevice::HandBack(WAVEHDR* header) {
    MarkDone(header);
    PostThreadMessage(thread, MM_WIM_DATA, WPARAM(this), LPARAM(header));
}

void WaveInDevice::HandBackAll() {
    while (!queue.empty()) {
        WAVEHDR* header = queue.front();
        queue.pop_front();
        HandBack(header);
    }
}

// Every queued buffer comes back, then the message that says no more will.
void WaveInDevice::Finish(UINT message, WPARAM code) {
    if (done) {
        return;
    }
    done = true;
    HandBackAll();
    PostThreadMessage(thread, message, code, LPARAM(this));
}

// Sound that left the ring before a buffer could take it is lost.
void WaveInDevice::SkipLost() {
    const std::uint64_t oldest = stream.Oldest();
    if (cursor < oldest) {
        lostBytes += oldest - cursor;
        cursor = oldest;
    }
}

// Once the start mark has its place on the stream's timeline, the device hands out sound
// from there; before, it holds everything back.
bool WaveInDevice::Position() {
    if (positioned) {
        return true;
    }
    if (!startMark->position) {
        return false;
    }
    positioned = true;
    cursor = stream.StartPosition(*startMark);
    lateStartBytes = startMark->beforeStream;
    return true;
}

void WaveInDevice::Feed() {
    if (!started || done || !Position()) {
        return;
    }
    SkipLost();
    // A monitor delivers what its sink has rendered ahead, and a generator renders ahead of
    // time: sound past this moment has not been heard yet.
    std::uint64_t limit = std::min(stream.Written(), stream.Present());
    if (finishing) {
        // Until the end mark is placed, nothing past the sound handed out so far.
        limit = std::min(limit, endMark->position.value_or(cursor));
    }
    while (!queue.empty() && cursor < limit) {
        WAVEHDR* header = queue.front();
        const size_t room = header->dwBufferLength - header->dwBytesRecorded;
        const size_t part = size_t(std::min<std::uint64_t>(room, limit - cursor));
        stream.CopyOut(cursor, header->lpData + header->dwBytesRecorded, part);
        header->dwBytesRecorded += DWORD(part);
        cursor += part;
        if (header->dwBytesRecorded == header->dwBufferLength) {
            queue.pop_front();
            HandBack(header);
        }
    }
    if (finishing && endMark->position && cursor >= *endMark->position) {
        Finish(MM_WIM_FINISHED, 0);
    }
}

void WaveInDevice::OnBroken(MMRESULT why) {
    Feed(); // every sample up to this moment
    failure = why;
    Finish(MM_WIM_FAILED, why);
}

void WaveInDevice::OnFinishTimeout(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                   void* self) {
    api->time_free(event);
    auto* device = static_cast<WaveInDevice*>(self);
    device->finishTimer = nullptr;
    device->stream.PlaceWaitingMarks();
    std::lock_guard lock(device->stream.Mutex());
    device->Feed();
    if (!device->done) {
        const std::uint64_t end = device->endMark->position.value_or(device->cursor);
        device->lostBytes += end - std::min(end, device->cursor);
        device->Finish(MM_WIM_FINISHED, 0);
    }
}

MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR, DWORD flags) {
    if (!device || !format) {
        return MMSYSERR_INVALPARAM;
    }
    *device = nullptr;
    if (const MMRESULT invalid = CheckOpenCallback(callback, flags)) {
        return invalid;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Open)) {
        return scripted;
    }
    std::string source;
    if (const MMRESULT result = SoundSourceName(deviceId, &source)) {
        return result;
    }
    auto* opened = new WaveInDevice(CInputStream::For(source));
    opened->thread = ThreadOfCallback(callback);
    if (!SampleSpecFor(*format, &opened->spec)) {
        delete opened;
        return WAVERR_BADFORMAT;
    }
    if (const MMRESULT result = opened->stream.Attach(opened, opened->spec)) {
        delete opened;
        return result;
    }
    *device = opened;
    return MMSYSERR_NOERROR;
}

// One stream at a time is kept open: keeping another lets the one kept before close. Called
// from one thread only (the window's).
MMRESULT waveInKeepOpen(const WAVEFORMATEX* format, UINT preRollMs, UINT fragmentBytes,
                        UINT deviceId) {
    CInputStream*& kept = KeptOpenStream();
    pa_sample_spec spec{};
    if (!format || !SampleSpecFor(*format, &spec)) {
        return MMSYSERR_INVALPARAM;
    }
    std::string source;
    if (preRollMs > 0) {
        if (const MMRESULT result = SoundSourceName(deviceId, &source)) {
            return result;
        }
    }
    CInputStream* stream = preRollMs > 0 ? &CInputStream::For(source) : nullptr;
    if (kept && kept != stream) {
        kept->KeepOpen(spec, fragmentBytes, std::chrono::milliseconds(0));
    }
    kept = stream;
    return stream ? stream->KeepOpen(spec, fragmentBytes, std::chrono::milliseconds(preRollMs))
                  : MMSYSERR_NOERROR;
}

int waveInPeakSince(std::uint64_t* position) {
    CInputStream* kept = KeptOpenStream();
    return position && kept ? kept->PeakSince(*position) : -1;
}

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT invalid = CheckHeaderToPrepare(header, size)) {
        return invalid;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Prepare)) {
        return scripted;
    }
    return MarkPrepared(header);
}

MMRESULT waveInUnprepareHeader(HWAVEIN, WAVEHDR* header, UINT size) {
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Unprepare)) {
        return scripted;
    }
    return MarkUnprepared(header, size);
}

MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::AddBuffer)) {
        return scripted;
    }
    if (const MMRESULT invalid = CheckHeaderToQueue(header, size)) {
        return invalid;
    }
    std::lock_guard lock(device->stream.Mutex());
    if (device->failure) {
        return device->failure;
    }
    if (device->done) {
        return WAVERR_FINISHED;
    }
    header->dwBytesRecorded = 0;
    MarkQueued(header);
    device->queue.push_back(header);
    device->Feed();
    return MMSYSERR_NOERROR;
}

namespace {

MMRESULT StartDevice(HWAVEIN device, bool following) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Start)) {
        return scripted;
    }
    const pa_usec_t key = pa_rtclock_now(); // before the stream opens, which takes a while
    CInputStream& stream = device->stream;
    DWORD fragment = 0;
    {
        std::lock_guard lock(stream.Mutex());
        if (device->failure) {
            return device->failure;
        }
        if (device->started || device->done) {
            return MMSYSERR_NOERROR;
        }
        if (device->queue.empty()) {
            return WAVERR_NOTSTARTED;
        }
        fragment = device->queue.front()->dwBufferLength;
    }
    stream.LockLoop();
    const MMRESULT result = stream.Run(fragment);
    std::shared_ptr<StreamMark> mark;
    if (result == MMSYSERR_NOERROR) {
        mark = stream.SpanStart(following, key);
    }
    {
        std::lock_guard lock(stream.Mutex());
        if (result == MMSYSERR_NOERROR) {
            device->started = true;
            device->startMark = std::move(mark);
            device->overrunsAtStart = stream.Overruns();
            device->Feed();
        }
    }
    stream.UnlockLoop();
    return result;
}

} // namespace

MMRESULT waveInStart(HWAVEIN device) {
    return StartDevice(device, false);
}

MMRESULT waveInStartFollowing(HWAVEIN device) {
    return StartDevice(device, true);
}

MMRESULT waveInFinish(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Finish)) {
        return scripted;
    }
    const pa_usec_t key = pa_rtclock_now();
    CInputStream& stream = device->stream;
    stream.LockLoop();
    {
        std::lock_guard lock(stream.Mutex());
        if (!device->started || device->finishing || device->done) {
            device->Finish(MM_WIM_FINISHED, 0);
            stream.UnlockLoop();
            return MMSYSERR_NOERROR;
        }
    }
    std::shared_ptr<StreamMark> end = stream.SpanEnd(key);
    {
        std::lock_guard lock(stream.Mutex());
        // Sound handed out already stays with this take, and the next begins after it; a start
        // that has not been placed yet has handed out nothing.
        if (device->positioned) {
            end->floor = std::max(end->floor, device->cursor);
            if (end->position) {
                end->position = std::max(*end->position, device->cursor);
            }
        }
        device->endMark = std::move(end);
        device->finishing = true;
        device->Feed();
    }
    if (!device->done) {
        device->finishTimer =
            stream.StartTimer(FinishWait(stream), &WaveInDevice::OnFinishTimeout, device);
    }
    stream.UnlockLoop();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Reset)) {
        return scripted;
    }
    std::lock_guard lock(device->stream.Mutex());
    if (device->started && !device->done) {
        device->Feed();
        if (device->finishing && device->endMark->position &&
            device->cursor < *device->endMark->position) {
            device->lostBytes += *device->endMark->position - device->cursor;
        }
    }
    device->Finish(MM_WIM_FINISHED, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard lock(device->stream.Mutex());
        if (!device->queue.empty()) {
            return WAVERR_STILLPLAYING;
        }
    }
    device->stream.LockLoop();
    device->stream.CancelTimer(device->finishTimer);
    device->finishTimer = nullptr;
    device->stream.UnlockLoop();
    device->stream.Detach(device);
    delete device;
    // A scripted failure is reported after the close, so the test leaves nothing open.
    return ScriptedWaveInResult(WaveInCall::Close);
}

MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size) {
    return CopyErrorText(FullWaveErrorText(code).c_str(), text, size);
}

MMRESULT waveInGetStatus(HWAVEIN device, WaveInStatus* status) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!status) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(device->stream.Mutex());
    const std::uint64_t overruns =
        device->started && device->stream.Overruns() > device->overrunsAtStart
            ? device->stream.Overruns() - device->overrunsAtStart
            : 0;
    *status = {device->failure, device->lostBytes, overruns, device->lateStartBytes,
               device->stream.InputName()};
    // Time from the start to the end that the input delivered nothing for is lost as well.
    if (device->positioned && device->endMark && device->endMark->position) {
        const CInputStream::SpanTime time =
            device->stream.TimeOf(*device->startMark, *device->endMark);
        status->lostBytes += time.stalled;
        status->lateStartBytes = time.lateStart;
    }
    return MMSYSERR_NOERROR;
}

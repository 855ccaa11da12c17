#include "platform/WaveOut.h"

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"
#include "platform/CWinThread.h"
#include "platform/ServerErrorText.h"
#include "platform/WaveCallFailure.h"
#include "platform/WaveHeader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <thread>

namespace {

// The server is asked to keep about as much sound in play as this many buffers of the
// first one's size, half of it in the sink, and to ask for more every half buffer.
constexpr std::uint32_t kBuffersInPlay = 3;
// A close waits for the sound already played out of the buffers to be heard, this long at most.
constexpr std::chrono::milliseconds kLongestWaitToBeHeard{500};
// The longest period PipeWire plays in by default; it holds back a last part shorter than one.
constexpr std::uint32_t kLongestPeriodFrames = 2048;

// The sink the environment names (PULSE_SINK) when the stream is made, or the server's
// default. The stream names it itself: the connection, which would otherwise choose, keeps
// the sink the environment named when it was made, and outlives a change of it.
const char* SinkName() {
    const char* sink = std::getenv("PULSE_SINK");
    return sink && *sink ? sink : "@DEFAULT_SINK@";
}

} // namespace

struct WaveOutDevice {
    struct Queued {
        WAVEHDR* header;
        DWORD written = 0;     // bytes of it handed to the server
        std::int64_t end = -1; // stream position after its last byte, once all are written
    };

    CSoundServer& server = CSoundServer::Shared();
    std::shared_ptr<CPulseConnection> connection;
    pa_sample_spec spec{};
    DWORD frameBytes = 0;
    std::shared_ptr<CThreadQueue> thread; // where its buffers go back
    pa_stream* stream = nullptr;
    std::deque<Queued> queue;
    std::int64_t writeIndex = 0;   // bytes written into the current stream
    std::int64_t targetLength = 0; // the fill the server keeps the stream's buffer at
    MMRESULT failure = MMSYSERR_NOERROR;
    pa_operation* timingUpdate = nullptr; // a question for the read index on its way
    bool askAgain = false;
    bool finishing = false;        // no buffer follows: the stream drains, then the last goes back
    pa_operation* drain = nullptr; // the drain on its way

    DWORD Playable(const WAVEHDR* header) const {
        return header->dwBufferLength - header->dwBufferLength % frameBytes;
    }
    // True when buffers are queued and the server has been given all of them.
    bool AllWritten() const { return !queue.empty() && queue.back().end >= 0; }
    void Progress();
    void DrainWhenAllWritten();
    static void OnDrained(pa_stream* stream, int success, void* self);
    void WriteQueued();
    void HandBackPlayed(std::int64_t readIndex);
    void HandBack(WAVEHDR* header);
    void HandBackAll();
    void Fail(MMRESULT code);
    MMRESULT OpenStream(DWORD bufferBytes);
    pa_usec_t TimeToHeard();
    void CloseStream();
    static void OnWrite(pa_stream* stream, size_t size, void* self);
    void AskReadIndex();
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnTimingInfo(pa_stream* stream, int success, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
};

// Everything below that touches the queue or the stream runs under the connection's lock:
// on the loop thread in the callbacks, on the caller's thread in the waveOut calls.

// Hands the server as much of the queue as it asks for, in queue order.
void WaveOutDevice::WriteQueued() {
    size_t room = pa_stream_writable_size(stream);
    if (room == size_t(-1)) {
        return;
    }
    for (Queued& queued : queue) {
        const DWORD playable = Playable(queued.header);
        if (queued.written < playable) {
            if (room == 0) {
                return;
            }
            const size_t part = std::min<size_t>(room, playable - queued.written);
            if (pa_stream_write(stream, queued.header->lpData + queued.written, part, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                return;
            }
            queued.written += DWORD(part);
            writeIndex += std::int64_t(part);
            room -= part;
        }
        if (queued.written == playable && queued.end < 0) {
            queued.end = writeIndex;
        }
    }
}

// The buffers whose sound the server has read up to readIndex go back, in queue order; the
// last one of a finishing device waits for the drain.
void WaveOutDevice::HandBackPlayed(std::int64_t readIndex) {
    while (queue.size() > (finishing ? 1u : 0u) && queue.front().end >= 0 &&
           queue.front().end <= readIndex) {
        WAVEHDR* header = queue.front().header;
        queue.pop_front();
        HandBack(header);
    }
}

void WaveOutDevice::HandBack(WAVEHDR* header) {
    MarkDone(header);
    PostThreadMessage(thread, MM_WOM_DONE, WPARAM(this), LPARAM(header));
}

void WaveOutDevice::HandBackAll() {
    while (!queue.empty()) {
        WAVEHDR* header = queue.front().header;
        queue.pop_front();
        HandBack(header);
    }
}

// Writes what the server asks for and hands back what it has read. The server asks for as
// many bytes as it has read since it last asked, so the bytes it has asked for and not been
// given tell how far it has read.
void WaveOutDevice::Progress() {
    WriteQueued();
    const size_t asked = pa_stream_writable_size(stream);
    if (asked != size_t(-1) && pa_stream_get_state(stream) == PA_STREAM_READY) {
        HandBackPlayed(writeIndex + std::int64_t(asked) - targetLength);
    }
    DrainWhenAllWritten();
}

// Once the last buffer of a finishing device is written, the server is asked to play all
// it holds: a server that plays in whole periods (PipeWire) plays the last part shorter
// than one only when drained.
void WaveOutDevice::DrainWhenAllWritten() {
    if (finishing && !drain && AllWritten()) {
        drain = pa_stream_drain(stream, &WaveOutDevice::OnDrained, this);
        if (!drain) {
            Fail(connection->Fail(WAVERR_SERVERREFUSED));
        }
    }
}

// All the sound of the stream has been played: the buffers still queued go back. A drain that
// failed (the stream or the connection went) finds them handed back already.
void WaveOutDevice::OnDrained(pa_stream*, int, void* self) {
    auto* device = static_cast<WaveOutDevice*>(self);
    pa_operation_unref(device->drain);
    device->drain = nullptr;
    device->finishing = false;
    device->HandBackAll();
}

void WaveOutDevice::OnWrite(pa_stream*, size_t, void* self) {
    static_cast<WaveOutDevice*>(self)->Progress();
}

// The stream ran short: what the server has asked for no longer tells how far it has read,
// so ask it. A server that plays in whole periods (PipeWire) holds back a last part shorter
// than one, reads no further until more comes and says so; when that part is all it has of
// the queue, every buffer goes back now, unless the device is finishing: its drain plays that
// part, and the last buffer goes back then. (An underflow with more than that still to play
// is one the server reports while it plays on, as PulseAudio can early in a stream.)
void WaveOutDevice::OnUnderflow(pa_stream* stream, void* self) {
    auto* device = static_cast<WaveOutDevice*>(self);
    const std::int64_t readTo = pa_stream_get_underflow_index(stream);
    const auto longestHeld = std::int64_t(kLongestPeriodFrames * device->frameBytes);
    if (!device->finishing && device->AllWritten() && readTo >= 0 &&
        device->writeIndex - readTo < longestHeld) {
        device->HandBackPlayed(device->writeIndex);
        return;
    }
    device->AskReadIndex();
}

void WaveOutDevice::AskReadIndex() {
    if (timingUpdate) {
        askAgain = true; // the answer on its way may predate this question
        return;
    }
    askAgain = false;
    timingUpdate = pa_stream_update_timing_info(stream, &WaveOutDevice::OnTimingInfo, this);
}

void WaveOutDevice::OnTimingInfo(pa_stream* stream, int success, void* self) {
    auto* device = static_cast<WaveOutDevice*>(self);
    pa_operation_unref(device->timingUpdate);
    device->timingUpdate = nullptr;
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing && !timing->read_index_corrupt) {
        device->HandBackPlayed(timing->read_index);
    }
    if (device->askAgain) {
        device->AskReadIndex();
    }
}

void WaveOutDevice::OnStreamState(pa_stream* stream, void* self) {
    auto* device = static_cast<WaveOutDevice*>(self);
    if (device->stream == stream && pa_stream_get_state(stream) == PA_STREAM_FAILED) {
        device->Fail(device->connection->Fail(WAVERR_NODEVICE)); // the server took the sink away
    }
    device->connection->Signal();
}

void WaveOutDevice::Fail(MMRESULT code) {
    if (failure != MMSYSERR_NOERROR) {
        return;
    }
    failure = code;
    HandBackAll();
}

MMRESULT WaveOutDevice::OpenStream(DWORD bufferBytes) {
    stream = pa_stream_new(connection->Context(), "Playback", &spec, nullptr);
    if (!stream) {
        return connection->Fail(WAVERR_BADFORMAT);
    }
    pa_stream_set_state_callback(stream, &WaveOutDevice::OnStreamState, this);
    pa_stream_set_write_callback(stream, &WaveOutDevice::OnWrite, this);
    pa_stream_set_underflow_callback(stream, &WaveOutDevice::OnUnderflow, this);
    const DWORD half = std::max(frameBytes, bufferBytes / 2 - bufferBytes / 2 % frameBytes);
    pa_buffer_attr attr{};
    attr.maxlength = DWORD(-1);
    attr.tlength = kBuffersInPlay * std::max(bufferBytes, frameBytes);
    attr.prebuf = frameBytes; // play as soon as there is sound, pause when there is none
    attr.minreq = half;
    attr.fragsize = DWORD(-1);
    writeIndex = 0;
    if (pa_stream_connect_playback(stream, SinkName(), &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        CloseStream();
        return connection->Fail(WAVERR_SERVERREFUSED);
    }
    const MMRESULT result = connection->WaitStreamReady(stream);
    if (result != MMSYSERR_NOERROR) {
        CloseStream();
        return result;
    }
    targetLength = std::int64_t(pa_stream_get_buffer_attr(stream)->tlength);
    return MMSYSERR_NOERROR;
}

// How long until the sound the stream has been given is heard: what is still in the
// stream's buffer and what the sink holds ahead of what is heard. A stream that goes away
// takes all of that with it.
pa_usec_t WaveOutDevice::TimeToHeard() {
    if (!stream || writeIndex == 0 || pa_stream_get_state(stream) != PA_STREAM_READY) {
        return 0;
    }
    pa_operation* update = pa_stream_update_timing_info(
        stream,
        [](pa_stream*, int, void* self) {
            static_cast<WaveOutDevice*>(self)->connection->Signal();
        },
        this);
    if (!update) {
        return 0;
    }
    while (pa_operation_get_state(update) == PA_OPERATION_RUNNING &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        connection->Wait();
    }
    pa_operation_unref(update);
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) < 0 || negative) {
        return 0;
    }
    return latency;
}

void WaveOutDevice::CloseStream() {
    if (!stream) {
        return;
    }
    for (pa_operation** operation : {&timingUpdate, &drain}) {
        if (*operation) {
            pa_operation_cancel(*operation);
            pa_operation_unref(*operation);
            *operation = nullptr;
        }
    }
    finishing = false;
    ReleaseStream(stream);
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR, DWORD flags) {
    if (!device || !format) {
        return MMSYSERR_INVALPARAM;
    }
    *device = nullptr;
    if (const MMRESULT invalid = CheckOpenArguments(deviceId, callback, flags)) {
        return invalid;
    }
    if (const MMRESULT scripted = ScriptedWaveOutResult(WaveOutCall::Open)) {
        return scripted;
    }
    auto* opened = new WaveOutDevice;
    opened->thread = ThreadOfCallback(callback);
    if (!SampleSpecFor(*format, &opened->spec)) {
        delete opened;
        return WAVERR_BADFORMAT;
    }
    opened->frameBytes = DWORD(pa_frame_size(&opened->spec));
    const MMRESULT result = opened->server.Attach(
        opened, [opened] { opened->Fail(WAVERR_CONNECTIONLOST); }, &opened->connection);
    if (result != MMSYSERR_NOERROR) {
        delete opened;
        return result;
    }
    *device = opened;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT invalid = CheckHeaderToPrepare(header, size)) {
        return invalid;
    }
    if (const MMRESULT scripted = ScriptedWaveOutResult(WaveOutCall::Prepare)) {
        return scripted;
    }
    return MarkPrepared(header);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT, WAVEHDR* header, UINT size) {
    if (const MMRESULT scripted = ScriptedWaveOutResult(WaveOutCall::Unprepare)) {
        return scripted;
    }
    return MarkUnprepared(header, size);
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveOutResult(WaveOutCall::Write)) {
        return scripted;
    }
    if (const MMRESULT invalid = CheckHeaderToQueue(header, size)) {
        return invalid;
    }
    CLockedConnection lock(*device->connection);
    if (device->failure != MMSYSERR_NOERROR) {
        return device->failure;
    }
    if (device->finishing) {
        return WAVERR_STILLPLAYING;
    }
    if (!device->stream) {
        if (const MMRESULT result = device->OpenStream(header->dwBufferLength)) {
            return result;
        }
    }
    MarkQueued(header);
    device->queue.push_back({header});
    device->Progress();
    return MMSYSERR_NOERROR;
}

// Disconnecting the stream silences it at once; the next write connects a new one.
MMRESULT waveOutReset(HWAVEOUT device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveOutResult(WaveOutCall::Reset)) {
        return scripted;
    }
    CLockedConnection lock(*device->connection);
    device->CloseStream();
    device->HandBackAll();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutFinish(HWAVEOUT device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    CLockedConnection lock(*device->connection);
    if (device->failure != MMSYSERR_NOERROR) {
        return device->failure;
    }
    if (device->queue.empty()) {
        return MMSYSERR_NOERROR;
    }
    device->finishing = true;
    device->Progress();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    pa_usec_t untilHeard = 0;
    {
        CLockedConnection lock(*device->connection);
        if (!device->queue.empty()) {
            return WAVERR_STILLPLAYING;
        }
        untilHeard = device->TimeToHeard();
    }
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(
        std::chrono::microseconds(untilHeard), kLongestWaitToBeHeard));
    {
        CLockedConnection lock(*device->connection);
        device->CloseStream();
    }
    device->server.Detach(device, device->connection);
    delete device;
    // A scripted failure is reported after the close, so the test leaves nothing open.
    return ScriptedWaveOutResult(WaveOutCall::Close);
}

MMRESULT waveOutGetErrorText(MMRESULT code, char* text, UINT size) {
    const char* message =
        code == WAVERR_NODEVICE ? "no sound output is available" : WaveErrorText(code);
    return CopyErrorText(WithServerErrorText(code, message).c_str(), text, size);
}

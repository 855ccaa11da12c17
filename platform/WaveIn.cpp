#include "platform/WaveIn.h"

#include "platform/CPulseConnection.h"
#include "platform/CWinThread.h"
#include "platform/WaveHeader.h"
#include "platform/WaveInScript.h"

#include <algorithm>
#include <cstring>
#include <deque>

struct WaveInDevice {
    CPulseConnection connection;
    WAVEFORMATEX format{};
    pa_sample_spec spec{};
    DWORD threadId = 0;
    pa_stream* stream = nullptr;
    std::deque<WAVEHDR*> queue;
    bool failed = false;
    bool streaming = false; // the record stream has been ready since it was connected
    DWORD droppedBytes = 0;
    DWORD overruns = 0;

    void HandBack(WAVEHDR* header);
    void HandBackAll();
    void Take(const char* data, size_t size);
    void OnLost();
    void CloseStream();
    MMRESULT OpenStream();
    static void OnRead(pa_stream* stream, size_t size, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnOverflow(pa_stream* stream, void* self);
};

// Everything below that touches the queue or the stream runs under the connection's lock:
// on the loop thread in the callbacks, on the caller's thread in the waveIn calls.

void WaveInDevice::HandBack(WAVEHDR* header) {
    MarkDone(header);
    PostThreadMessage(threadId, MM_WIM_DATA, WPARAM(this), LPARAM(header));
}

void WaveInDevice::HandBackAll() {
    while (!queue.empty()) {
        WAVEHDR* header = queue.front();
        queue.pop_front();
        HandBack(header);
    }
}

void WaveInDevice::Take(const char* data, size_t size) {
    while (size > 0) {
        if (queue.empty()) {
            droppedBytes += DWORD(size);
            return;
        }
        WAVEHDR* header = queue.front();
        const size_t room = header->dwBufferLength - header->dwBytesRecorded;
        const size_t part = std::min(room, size);
        char* target = header->lpData + header->dwBytesRecorded;
        if (data) {
            std::memcpy(target, data, part);
            data += part;
        } else {
            std::memset(target, 0, part); // a hole in the stream: keep the timing
        }
        header->dwBytesRecorded += DWORD(part);
        size -= part;
        if (header->dwBytesRecorded == header->dwBufferLength) {
            queue.pop_front();
            HandBack(header);
        }
    }
}

void WaveInDevice::OnRead(pa_stream* stream, size_t, void* self) {
    auto* device = static_cast<WaveInDevice*>(self);
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) {
            return;
        }
        device->Take(static_cast<const char*>(data), size);
        pa_stream_drop(stream);
    }
}

void WaveInDevice::OnStreamState(pa_stream* stream, void* self) {
    auto* device = static_cast<WaveInDevice*>(self);
    if (device->stream == stream && device->streaming &&
        !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        device->OnLost();
    }
    device->connection.Signal();
}

void WaveInDevice::OnOverflow(pa_stream*, void* self) {
    ++static_cast<WaveInDevice*>(self)->overruns;
}

void WaveInDevice::OnLost() {
    if (failed) {
        return;
    }
    failed = true;
    HandBackAll();
    PostThreadMessage(threadId, MM_WIM_FAILED, WAVERR_CONNECTIONLOST, LPARAM(this));
}

MMRESULT WaveInDevice::OpenStream() {
    stream = pa_stream_new(connection.Context(), "Take", &spec, nullptr);
    if (!stream) {
        return WAVERR_BADFORMAT;
    }
    pa_stream_set_state_callback(stream, &WaveInDevice::OnStreamState, this);
    pa_stream_set_read_callback(stream, &WaveInDevice::OnRead, this);
    pa_stream_set_overflow_callback(stream, &WaveInDevice::OnOverflow, this);
    pa_buffer_attr attr{};
    attr.maxlength = DWORD(-1);
    attr.tlength = DWORD(-1);
    attr.prebuf = DWORD(-1);
    attr.minreq = DWORD(-1);
    attr.fragsize = queue.front()->dwBufferLength;
    if (pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_NOFLAGS) < 0) {
        CloseStream();
        return WAVERR_SERVERREFUSED;
    }
    const MMRESULT result = connection.WaitStreamReady(stream);
    if (result != MMSYSERR_NOERROR) {
        CloseStream();
    }
    streaming = result == MMSYSERR_NOERROR;
    return result;
}

void WaveInDevice::CloseStream() {
    if (!stream) {
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
    stream = nullptr;
    streaming = false;
}

MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR, DWORD flags) {
    if (!device || !format) {
        return MMSYSERR_INVALPARAM;
    }
    *device = nullptr;
    if (const MMRESULT invalid = CheckOpenArguments(deviceId, callback, flags)) {
        return invalid;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Open)) {
        return scripted;
    }
    auto* opened = new WaveInDevice;
    opened->format = *format;
    opened->threadId = DWORD(callback);
    if (!SampleSpecFor(*format, &opened->spec)) {
        delete opened;
        return WAVERR_BADFORMAT;
    }
    opened->connection.SetLostHandler([opened] { opened->OnLost(); });
    const MMRESULT result = opened->connection.Connect("Sonimer");
    if (result != MMSYSERR_NOERROR) {
        delete opened;
        return result;
    }
    *device = opened;
    return MMSYSERR_NOERROR;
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
    CLockedConnection lock(device->connection);
    if (device->failed) {
        return WAVERR_CONNECTIONLOST;
    }
    header->dwBytesRecorded = 0;
    MarkQueued(header);
    device->queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Start)) {
        return scripted;
    }
    CLockedConnection lock(device->connection);
    if (device->failed) {
        return WAVERR_CONNECTIONLOST;
    }
    if (device->stream) {
        return MMSYSERR_NOERROR;
    }
    if (device->queue.empty()) {
        return WAVERR_NOTSTARTED;
    }
    return device->OpenStream();
}

MMRESULT waveInReset(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT scripted = ScriptedWaveInResult(WaveInCall::Reset)) {
        return scripted;
    }
    CLockedConnection lock(device->connection);
    device->CloseStream();
    device->HandBackAll();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN device) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        CLockedConnection lock(device->connection);
        if (!device->queue.empty()) {
            return WAVERR_STILLPLAYING;
        }
        device->CloseStream();
    }
    delete device;
    // A scripted failure is reported after the close, so the test leaves nothing open.
    return ScriptedWaveInResult(WaveInCall::Close);
}

MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size) {
    return CopyErrorText(WaveErrorText(code), text, size);
}

MMRESULT waveInGetStatus(HWAVEIN device, WaveInStatus* status) {
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!status) {
        return MMSYSERR_INVALPARAM;
    }
    CLockedConnection lock(device->connection);
    *status = {device->failed ? WAVERR_CONNECTIONLOST : MMSYSERR_NOERROR, device->droppedBytes,
               device->overruns};
    return MMSYSERR_NOERROR;
}

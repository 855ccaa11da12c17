#pragma once

#include "platform/WaveTypes.h"

// The sound input device over PulseAudio: a record stream on the server's default source.
// Queued buffers are filled in queue order; each full buffer goes back to the thread named
// at open as MM_WIM_DATA. waveInReset hands every queued buffer back at once (before it
// returns), with the bytes recorded so far. Sound that arrives while no buffer is queued is
// dropped and counted. When the server goes away the queued buffers come back and
// MM_WIM_FAILED follows.
struct WaveInDevice;
using HWAVEIN = WaveInDevice*;

// Opens a connection to the running sound server (PULSE_SERVER or the session's) for
// recording in the given format; callback is the identifier of a CWinThread and flags
// must be CALLBACK_THREAD.
MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size);
// Connects the record stream on the default source; fragments are the size of the
// buffer at the head of the queue.
MMRESULT waveInStart(HWAVEIN device);
MMRESULT waveInReset(HWAVEIN device);
MMRESULT waveInClose(HWAVEIN device);
// Copies the text for code into text (at most size characters, terminated).
MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size);
struct WaveInStatus {
    MMRESULT failure;   // WAVERR_CONNECTIONLOST once the connection to the server broke, else 0
    DWORD droppedBytes; // sound dropped because no buffer was queued
    DWORD overruns;     // overruns the server reported
};
MMRESULT waveInGetStatus(HWAVEIN device, WaveInStatus* status);

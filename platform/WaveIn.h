#pragma once

#include "platform/WaveTypes.h"

#include <string>

// The sound input device over PulseAudio: a tap on the process's record stream on one source
// of the server (CInputStream): WAVE_MAPPER the default source, any other device id the
// source of that index on the server (SoundSources.h lists them). A device records from the moment
// of waveInStart; queued buffers are filled in queue order and each full buffer goes back to the
// thread named at open as MM_WIM_DATA. Sound that arrives while no buffer is queued waits in the
// stream's ring (seconds of it) and fills the next buffer queued, so a reader that stalls
// loses nothing; only sound that leaves the ring before a buffer takes it is lost, and
// counted. waveInFinish ends the recording at its moment: buffers go on filling with the
// sound up to that moment as it arrives, then every queued buffer comes back (the one with
// the last sound partly filled) and MM_WIM_FINISHED follows. The moments of the start and
// the end are placed on the stream's timeline by the server's timing, so the sound of a
// moment is recorded with it however late its source delivers it; sound from before the
// input opened does not exist, and a start before it begins at the input's first sound
// (WaveInStatus says how late). waveInReset ends it at once: every queued buffer comes back
// before it returns, with the bytes recorded so far, then MM_WIM_FINISHED. When the server
// or the input goes away the queued buffers come back, with the sound up to that moment, and
// MM_WIM_FAILED follows. A buffer queued to a device that has ended is refused with
// WAVERR_FINISHED.
struct WaveInDevice;
using HWAVEIN = WaveInDevice*;

// Opens a connection to the running sound server (PULSE_SERVER or the session's) for
// recording in the given format from deviceId (MMSYSERR_BADDEVICEID when the server has no
// such source); callback is the Callback() of a CWinThread and flags must be CALLBACK_THREAD.
MMRESULT waveInOpen(HWAVEIN* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
// With preRollMs above 0: opens the process's record stream on deviceId now, in format, and
// keeps it open, and every recording from it that does not follow on from another starts
// preRollMs before the moment of its start; a stream kept open before on another device is
// let go. With 0: no pre-roll, and the stream closes once no device uses it.
// fragmentBytes is the length of the buffers the takes will queue: the stream delivers in
// fragments of at most fragmentBytes, and no longer than 25 ms, whichever opens it first.
MMRESULT waveInKeepOpen(const WAVEFORMATEX* format, UINT preRollMs, UINT fragmentBytes,
                        UINT deviceId = WAVE_MAPPER);
// While waveInKeepOpen keeps the record stream open: the largest sample magnitude (0 to
// 32768) of the sound that has come since *position (of the last second at most), whether or
// not a device records it, and *position moved past it; -1 when none has come since. A first
// call passes 0.
int waveInPeakSince(std::uint64_t* position);
MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size);
// Starts recording at this moment, opening the record stream when it does not run
// (fragments of the size of the buffer at the head of the queue are asked for).
MMRESULT waveInStart(HWAVEIN device);
// Starts recording where the device that finished last ended, when that was a moment ago
// (otherwise like waveInStart): a take that follows on from the last, at the same key,
// neither loses nor repeats a sample.
MMRESULT waveInStartFollowing(HWAVEIN device);
// Ends the recording at this moment; returns at once.
MMRESULT waveInFinish(HWAVEIN device);
MMRESULT waveInReset(HWAVEIN device);
MMRESULT waveInClose(HWAVEIN device);
// Copies the text for code into text (at most size characters, terminated), with the sound
// server's words for the last failure that gave code.
MMRESULT waveInGetErrorText(MMRESULT code, char* text, UINT size);
struct WaveInStatus {
    // WAVERR_CONNECTIONLOST once the connection to the server broke, WAVERR_INPUTGONE once the
    // input went away
    MMRESULT failure;
    // Sound that left the ring unread, never came before the end, or was never delivered: the
    // input stalled for longer than it may pause (CInputStream::TimeOf).
    std::uint64_t lostBytes;
    std::uint64_t overruns; // overruns the server reported while this device recorded
    // How far the moment of the start lay before the first sound of the input (it opened
    // later, within the pause a source may make): the recording began that much after its
    // start. A later first sound is a stall, and lost.
    std::uint64_t lateStartBytes;
    std::string inputName; // the description of the input it recorded from
};
MMRESULT waveInGetStatus(HWAVEIN device, WaveInStatus* status);

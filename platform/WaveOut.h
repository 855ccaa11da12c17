#pragma once

#include "platform/WaveTypes.h"

// The sound output device over PulseAudio: a playback stream on the server's default sink
// (or PULSE_SINK's), on the process's one connection to the server (CSoundServer).
// Written buffers play one after another in the order written; each goes back to the
// thread named at open as MM_WOM_DONE once the server has taken all of its sound for
// playing. waveOutFinish says no buffer follows: the last one goes back once the server has
// played all of the stream's sound. waveOutReset stops the sound at once and hands every
// queued buffer back before it returns. When the server goes away the queued buffers come
// back and later writes fail. A buffer plays whole frames: a partial frame at its end is not
// played.
struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;

// Takes the process's connection to the running sound server (PULSE_SERVER or the
// session's), connecting when there is none, for playing in the given format; callback is the
// Callback() of a CWinThread and flags must be CALLBACK_THREAD. The playback stream is connected at
// the first write.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
// No more buffers follow: the queued ones play to their end, the stream is drained, and
// only then does the last one come back. Returns at once. Writes are refused with
// WAVERR_STILLPLAYING until it has come back (or a reset). Nothing to do with none queued.
MMRESULT waveOutFinish(HWAVEOUT device);
// Returns once the sound the buffers gave the server has been heard (at once after a
// reset). Refused with WAVERR_STILLPLAYING while buffers are queued.
MMRESULT waveOutClose(HWAVEOUT device);
// Copies the text for code into text (at most size characters, terminated), with the sound
// server's words for the last failure that gave code.
MMRESULT waveOutGetErrorText(MMRESULT code, char* text, UINT size);

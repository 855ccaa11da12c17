#pragma once

#include "platform/WaveTypes.h"

// The rules both sound devices keep for buffer headers and their flags. A header is
// prepared before it is queued and unprepared after it came back; while queued it can be
// neither.

// The open arguments both devices take: a thread to notify.
MMRESULT CheckOpenCallback(DWORD_PTR callback, DWORD flags);
// And the default device, the only one an output opens.
MMRESULT CheckOpenArguments(UINT deviceId, DWORD_PTR callback, DWORD flags);
// A header that can be prepared: with data, a length and the right record size.
MMRESULT CheckHeaderToPrepare(const WAVEHDR* header, UINT size);
MMRESULT MarkPrepared(WAVEHDR* header);
// Needs only the header, so a buffer that comes back after its device closed can still
// be unprepared and released.
MMRESULT MarkUnprepared(WAVEHDR* header, UINT size);
// A prepared header not queued yet.
MMRESULT CheckHeaderToQueue(const WAVEHDR* header, UINT size);
void MarkQueued(WAVEHDR* header);
void MarkDone(WAVEHDR* header);
// Copies message into text (at most size characters, terminated).
MMRESULT CopyErrorText(const char* message, char* text, UINT size);

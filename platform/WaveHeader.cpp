/*
 * Checks open arguments and buffer headers, and moves a header through its flags: MarkPrepared,
 * MarkQueued, MarkDone, then queued again or MarkUnprepared. The Mark functions other than
 * MarkUnprepared use the header unchecked, so the matching check must come first.
 */
#include "platform/WaveHeader.h"

#include <cstdio>

MMRESULT CheckOpenCallback(DWORD_PTR callback, DWORD flags) {
    if (flags != CALLBACK_THREAD || callback == 0) {
        return MMSYSERR_INVALFLAG;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT CheckOpenArguments(UINT deviceId, DWORD_PTR callback, DWORD flags) {
    return deviceId != WAVE_MAPPER ? MMSYSERR_INVALFLAG : CheckOpenCallback(callback, flags);
}

MMRESULT CheckHeaderToPrepare(const WAVEHDR* header, UINT size) {
    if (!header || !header->lpData || header->dwBufferLength == 0 || size != sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MarkPrepared(WAVEHDR* header) {
    // Preparing a header twice is allowed; only a queued one is refused.
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT MarkUnprepared(WAVEHDR* header, UINT size) {
    if (!header || size != sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckHeaderToQueue(const WAVEHDR* header, UINT size) {
    if (!header || size != sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!(header->dwFlags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    if (header->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    return MMSYSERR_NOERROR;
}

void MarkQueued(WAVEHDR* header) {
    // WHDR_PREPARED stays set here and in MarkDone, so a returned buffer can be queued again
    // without being prepared anew.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
}

void MarkDone(WAVEHDR* header) {
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
}

MMRESULT CopyErrorText(const char* message, char* text, UINT size) {
    if (!text || size == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // Cuts to fit: with size 8, "out of memory" becomes "out of " and the terminator. The "%s"
    // keeps percent signs in the message from being read as a format.
    std::snprintf(text, size, "%s", message);
    return MMSYSERR_NOERROR;
}

/*
 * Maps each result code to a fixed English text. The texts are string literals, so callers neither
 * free them nor copy them to keep them, and an unknown code still gets a text, not null.
 */
#include "platform/WaveTypes.h"

const char* WaveErrorText(MMRESULT code) {
    switch (code) {
    case MMSYSERR_NOERROR:
        return "no error";
    case MMSYSERR_BADDEVICEID:
        return "the sound server has no such input";
    case MMSYSERR_INVALHANDLE:
        return "the device is not open";
    case MMSYSERR_NOMEM:
        return "out of memory";
    case MMSYSERR_INVALFLAG:
        return "invalid flags";
    case MMSYSERR_INVALPARAM:
        return "invalid parameter";
    // waveInOpen returns this code when SampleSpecFor turns the format down.
    case WAVERR_BADFORMAT:
        return "the sound server does not take this sample format";
    case WAVERR_STILLPLAYING:
        return "buffers are still queued";
    case WAVERR_UNPREPARED:
        return "the buffer is not prepared";
    case WAVERR_NOSERVER:
        return "no sound server is running";
    case WAVERR_CONNECTIONLOST:
        return "connection to the sound server lost";
    case WAVERR_NODEVICE:
        return "no sound input is available";
    // waveInStart also gives this code when no buffer has been queued.
    case WAVERR_NOTSTARTED:
        return "the device is not started";
    case WAVERR_SERVERREFUSED:
        return "the sound server refused the stream";
    // waveInAddBuffer gives this code once the device has handed everything back without a
    // failure.
    case WAVERR_FINISHED:
        return "the capture has ended";
    case WAVERR_INPUTGONE:
        return "the sound input went away";
    default:
        return "unspecified error";
    }
}

#pragma once

#include <cstdint>

// The records and codes of the sound device layer. They keep the layout and the values
// that the take files and the capture thread rely on: WAVEFORMATEX is written byte for byte
// into every WAV file's format chunk.
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using MMRESULT = UINT;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// One device buffer. The caller owns the header and its data block; between
// waveInAddBuffer and its MM_WIM_DATA the device fills it.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
};

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr DWORD CALLBACK_THREAD = 0x20000;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

// Thread messages the devices post to the thread named at open; the WPARAM of the data
// messages is the device. For MM_WIM_DATA and MM_WOM_DONE the LPARAM is the returned
// WAVEHDR; for the FAILED messages the WPARAM is the error code: the connection to the sound
// server broke and the device delivers no more. MM_WIM_FINISHED (LPARAM the device) follows
// the last buffer of an input device that has ended, after a finish or a reset.
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT MM_WIM_FAILED = 0x3C1;
constexpr UINT MM_WOM_FAILED = 0x3C2;
constexpr UINT MM_WIM_FINISHED = 0x3C3;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
// Codes of this layer for what a sound server can do to a client.
constexpr MMRESULT WAVERR_NOSERVER = 0x100;
constexpr MMRESULT WAVERR_CONNECTIONLOST = 0x101;
constexpr MMRESULT WAVERR_NODEVICE = 0x102;
constexpr MMRESULT WAVERR_NOTSTARTED = 0x103;
constexpr MMRESULT WAVERR_SERVERREFUSED = 0x104;
constexpr MMRESULT WAVERR_FINISHED = 0x105;
constexpr MMRESULT WAVERR_INPUTGONE = 0x106;

// The text for a code: "no sound server is running", "connection to the sound server lost", ...
const char* WaveErrorText(MMRESULT code);

#pragma once

#include <cstdint>

// The records and codes of RIFF files that the chunk I/O layer and the WAV files rely on:
// WAVEFORMATEX is written byte for byte into every WAV file's format chunk.
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using MMRESULT = unsigned int;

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

constexpr WORD WAVE_FORMAT_PCM = 1;

// What a chunk call returns when it did its work (the failures are the chunk layer's).
constexpr MMRESULT MMSYSERR_NOERROR = 0;

#pragma once

#include "platform/RiffTypes.h"

// The PCM format record: the format handed to the sound devices and written into files,
// and the number of frames in every device buffer. Defaults: PCM, mono, 44100 samples per
// second, 16 bits, 1000 frames per buffer. The setters keep nBlockAlign and
// nAvgBytesPerSec consistent; a whole record copied in is taken as it is.
class CWaveFormat {
public:
    CWaveFormat();
    virtual ~CWaveFormat() = default;

    void SetBitsPerSample(WORD bits);
    void SetSamplesPerSec(DWORD rate);
    void SetChannels(WORD channels);
    WAVEFORMATEX* GetFormat() { return &m_Format; }
    const WAVEFORMATEX* GetFormat() const { return &m_Format; }
    DWORD BufferBytes() const { return m_Format.nBlockAlign * m_nFramesPerBuffer; }

    WAVEFORMATEX m_Format;
    DWORD m_nFramesPerBuffer;

private:
    void UpdateDerived();
};

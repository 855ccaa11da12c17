/*
 * Fills the format record with its defaults and recomputes the derived fields after each setter,
 * so setters may be called in any order.
 */
#include "wave/CWaveFormat.h"

CWaveFormat::CWaveFormat() : m_Format{}, m_nFramesPerBuffer(1000) {
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.cbSize = 0;
    SetBitsPerSample(16);
    SetSamplesPerSec(44100);
    SetChannels(1);
}

void CWaveFormat::SetBitsPerSample(WORD bits) {
    m_Format.wBitsPerSample = bits;
    UpdateDerived();
}

void CWaveFormat::SetSamplesPerSec(DWORD rate) {
    m_Format.nSamplesPerSec = rate;
    UpdateDerived();
}

void CWaveFormat::SetChannels(WORD channels) {
    m_Format.nChannels = channels;
    UpdateDerived();
}

void CWaveFormat::UpdateDerived() {
    // Set first because the byte rate uses it: mono at 16 bits gives 2, then 44100 * 2 = 88200.
    m_Format.nBlockAlign = WORD(m_Format.nChannels * (m_Format.wBitsPerSample / 8));
    m_Format.nAvgBytesPerSec = m_Format.nSamplesPerSec * m_Format.nBlockAlign;
}

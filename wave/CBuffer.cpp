/*
 * Allocates or wraps a block of bytes and frees it only when the buffer owns it.
 */
#include "wave/CBuffer.h"

#include "platform/ReportDiagnostic.h"

#include <new>

CBuffer::CBuffer(DWORD size, bool ownsData)
    : m_pData(new (std::nothrow) char[size]), m_dwLength(size), m_bOwnsData(ownsData) {
    // The nothrow new gives null instead of throwing, so the length must drop to 0 with it.
    if (!m_pData) {
        ReportDiagnostic("Out of memory!");
        m_dwLength = 0;
    }
}

CBuffer::CBuffer(void* data, DWORD length)
    : m_pData(static_cast<char*>(data)), m_dwLength(data ? length : 0), m_bOwnsData(false) {}

CBuffer::~CBuffer() {
    if (m_bOwnsData) {
        delete[] m_pData;
    }
}

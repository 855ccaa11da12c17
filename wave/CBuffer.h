#pragma once

#include "platform/RiffTypes.h"

// A block of audio bytes with its length, owning its memory or wrapping someone else's.
class CBuffer {
public:
    // Allocates size bytes; when they cannot be had, reports "Out of memory!" and the
    // buffer is empty. With ownsData the destructor frees them; otherwise the block
    // outlives the buffer and belongs to whoever takes m_pData.
    CBuffer(DWORD size, bool ownsData);
    // Wraps memory that belongs to someone else; a null pointer gives length 0.
    CBuffer(void* data, DWORD length);
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer();

    char* m_pData;
    DWORD m_dwLength;
    bool m_bOwnsData;
};

// Hands a filled buffer to its owner (capture) or asks the owner to fill one (playback).
using BufferCallback = void (*)(CBuffer* buffer, void* owner);

/*
 * Serves reads from bytes it only points to, so the caller must keep them alive and in place as
 * long as reads are made.
 */
#pragma once

#include "workbook/reader/ByteSource.h"

// A file image held by the caller.
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const void* data, std::size_t size)
        : m_data(static_cast<const std::byte*>(data)), m_size(size) {}

    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, std::size_t size, void* out) const override;

private:
    const std::byte* m_data;
    std::size_t m_size;
};

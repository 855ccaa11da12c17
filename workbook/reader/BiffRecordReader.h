#pragma once

#include "workbook/reader/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using ByteSpan = std::span<const std::uint8_t>;

struct BiffRecord {
    std::uint16_t type = 0;
    // Valid until the reader that handed it out reads on.
    ByteSpan data;
};

// Walks the records of a workbook stream from a given offset. A record whose header or body
// would run past the stream's end ends the walk. The stream is read through a window of a few
// hundred kilobytes, so that memory does not grow with the stream's size.
class BiffRecordReader {
public:
    BiffRecordReader(const ByteSource& stream, std::uint64_t offset)
        : m_stream(stream), m_size(stream.Size()), m_offset(offset) {}

    bool Next(BiffRecord& record);
    // Reads the next record only when it is a CONTINUE record, which carries on the one before.
    bool NextContinue(BiffRecord& record);
    // Where the next record begins.
    std::uint64_t Offset() const { return m_offset; }

private:
    // The count bytes from the next record's start, or null when the stream ends first.
    const std::uint8_t* Bytes(std::size_t count);
    bool Refill(std::size_t count);

    const ByteSource& m_stream;
    std::uint64_t m_size;
    std::uint64_t m_offset;
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowOffset = 0; // where m_window[0] is in the stream
    std::size_t m_windowBytes = 0;    // how many bytes of m_window are read
};

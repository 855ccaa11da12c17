#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using ByteSpan = std::span<const std::uint8_t>;

struct BiffRecord {
    std::uint16_t type = 0;
    ByteSpan data;
};

// Walks the records of a workbook stream from a given offset. A record whose header or body
// would run past the stream's end ends the walk.
class BiffRecordReader {
public:
    BiffRecordReader(ByteSpan stream, std::size_t offset) : m_stream(stream), m_offset(offset) {}

    bool Next(BiffRecord& record);
    // Where the next record begins.
    std::size_t Offset() const { return m_offset; }
    // Appends the bodies of the CONTINUE records that follow, consuming them.
    void TakeContinues(std::vector<ByteSpan>& segments);

private:
    ByteSpan m_stream;
    std::size_t m_offset;
};

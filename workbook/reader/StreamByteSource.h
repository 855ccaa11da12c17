#pragma once

#include "workbook/reader/ByteSource.h"

#include <cstdint>
#include <vector>

// One stream of a compound file, read where it lies: its bytes are pieces of the file image
// in stream order, fetched only when asked for, so that a large stream is never held whole.
class StreamByteSource : public ByteSource {
public:
    explicit StreamByteSource(const ByteSource& file) : m_file(file) {}

    // Adds size bytes of the file at offset to the stream's end.
    void Append(std::uint64_t offset, std::uint64_t size);
    // Adds size bytes of another stream of the same file, from offset, to this one's end;
    // false when that stream does not hold them all.
    bool AppendFrom(const StreamByteSource& other, std::uint64_t offset, std::uint64_t size);

    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, std::size_t size, void* out) const override;

    // True once a read of bytes the stream holds has failed in the file, which can only
    // happen when the file cannot be read or shrank after its layout was checked.
    bool Failed() const { return m_failed; }

private:
    struct Extent {
        std::uint64_t start = 0;  // in the stream
        std::uint64_t offset = 0; // in the file
        std::uint64_t size = 0;
    };

    // The extent holding stream byte offset, which must be below Size().
    std::size_t ExtentAt(std::uint64_t offset) const;

    const ByteSource& m_file;
    std::vector<Extent> m_extents;
    std::uint64_t m_size = 0;
    mutable bool m_failed = false;
};

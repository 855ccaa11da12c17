#pragma once

#include <cstddef>
#include <cstdint>

// Random access to the bytes of a file image, so that the compound file layer reads only the
// sectors it needs, whether the image is on disk or in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const = 0;
    // Copies size bytes from offset into out; false when they are not all present.
    virtual bool Read(std::uint64_t offset, std::size_t size, void* out) const = 0;
    // Whether the reader has been told to stop, so that every further read fails: long work
    // on bytes already read asks it now and then, and gives up as a read would.
    virtual bool Stopped() const { return false; }
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A span of recorded sound where it lies in an input stream's ring: its stream position and
// its bytes in one or two parts (two where the ring wraps). It holds the ring, so the memory
// stays while its reader writes it out; the bytes stay the sound of the span as long as the
// stream has not written past them (see CInputStream::Oldest).
struct SoundSpan {
    std::shared_ptr<const std::vector<char>> ring;
    std::uint64_t position = 0;
    const char* parts[2] = {nullptr, nullptr};
    size_t sizes[2] = {0, 0};

    size_t Size() const { return sizes[0] + sizes[1]; }
    bool Empty() const { return Size() == 0; }
};

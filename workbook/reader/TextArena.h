#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Zero-terminated copies of a workbook's texts in a few large blocks, so that a sheet of a
// million strings costs no allocation per string; everything lives as long as the arena.
// The arena holds at most kMaxBytes: a copy that would pass them is not made (it comes back
// empty) and the arena is full from then on, which fails the workbook as too large.
class TextArena {
public:
    // Far more text than any prompt workbook holds, and a fraction of a machine's memory.
    static constexpr std::size_t kMaxBytes = 128u << 20;

    std::string_view CopyNarrow(std::string_view text);
    std::u16string_view CopyWide(std::u16string_view text);

    bool Full() const { return m_full; }

private:
    // Null once the arena is full.
    void* Allocate(std::size_t bytes);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_free = nullptr;
    std::size_t m_freeBytes = 0;
    std::size_t m_usedBytes = 0;
    bool m_full = false;
};

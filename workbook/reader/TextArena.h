#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Zero-terminated copies of a workbook's texts in a few large blocks, so that a sheet of a
// million strings costs no allocation per string; everything lives as long as the arena.
class TextArena {
public:
    std::string_view CopyNarrow(std::string_view text);
    std::u16string_view CopyWide(std::u16string_view text);

private:
    void* Allocate(std::size_t bytes);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_free = nullptr;
    std::size_t m_freeBytes = 0;
};

/*
 * Hands out pieces of a block by moving m_free forward, and opens another block when the rest is
 * too short. Blocks are never moved or resized, so earlier views stay valid.
 */
#include "workbook/reader/TextArena.h"

#include <algorithm>

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kAlignment = alignof(char16_t);

} // namespace

void* TextArena::Allocate(std::size_t bytes) {
    // Sizes are rounded up so that a wide text may follow a narrow one: with an alignment of 2, 5
    // bytes take 6.
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (m_full || bytes > kMaxBytes - m_usedBytes) {
        m_full = true;
        return nullptr;
    }
    m_usedBytes += bytes;
    if (bytes > m_freeBytes) {
        // A text larger than a block gets a block of its own; the current block stays open.
        if (bytes > kBlockBytes / 4) {
            m_blocks.emplace_back(new std::byte[bytes]);
            return m_blocks.back().get();
        }
        // The rest of the old block is given up, always less than the 64 KiB above which a text
        // gets its own block.
        m_blocks.emplace_back(new std::byte[kBlockBytes]);
        m_free = m_blocks.back().get();
        m_freeBytes = kBlockBytes;
    }
    void* result = m_free;
    m_free += bytes;
    m_freeBytes -= bytes;
    return result;
}

std::string_view TextArena::CopyNarrow(std::string_view text) {
    auto* copy = static_cast<char*>(Allocate(text.size() + 1));
    if (copy == nullptr) {
        return {};
    }
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = '\0';
    return {copy, text.size()};
}

std::u16string_view TextArena::CopyWide(std::u16string_view text) {
    auto* copy = static_cast<char16_t*>(Allocate((text.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
        return {};
    }
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = u'\0';
    return {copy, text.size()};
}

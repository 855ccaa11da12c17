/*
 * Presents scattered pieces of the file as one continuous stream. Append and AppendFrom build a
 * list of extents sorted by stream offset, each starting where the one before ends. Read finds the
 * extent of its first byte by binary search and then walks on through its neighbours.
 */
#include "workbook/reader/StreamByteSource.h"

#include <algorithm>

void StreamByteSource::Append(std::uint64_t offset, std::uint64_t size) {
    if (size == 0) {
        return;
    }
    // Consecutive sectors, the usual layout, make one extent.
    if (!m_extents.empty() && m_extents.back().offset + m_extents.back().size == offset) {
        m_extents.back().size += size;
    } else {
        m_extents.push_back({m_size, offset, size});
    }
    m_size += size;
}

bool StreamByteSource::AppendFrom(const StreamByteSource& other, std::uint64_t offset,
                                  std::uint64_t size) {
    // Comparing size with what remains after offset cannot overflow, as offset + size could.
    if (offset > other.m_size || size > other.m_size - offset) {
        return false;
    }
    while (size > 0) {
        const Extent& extent = other.m_extents[other.ExtentAt(offset)];
        const std::uint64_t within = offset - extent.start;
        const std::uint64_t part = std::min(size, extent.size - within);
        Append(extent.offset + within, part);
        offset += part;
        size -= part;
    }
    return true;
}

std::size_t StreamByteSource::ExtentAt(std::uint64_t offset) const {
    const auto after =
        std::upper_bound(m_extents.begin(), m_extents.end(), offset,
                         [](std::uint64_t at, const Extent& extent) { return at < extent.start; });
    // The search finds the first extent that starts after offset, so the one before it holds the
    // byte. With starts 0, 512 and 1536, offset 600 stops at index 2 and gives 1.
    return static_cast<std::size_t>(after - m_extents.begin()) - 1;
}

bool StreamByteSource::Read(std::uint64_t offset, std::size_t size, void* out) const {
    if (offset > m_size || size > m_size - offset) {
        return false;
    }
    auto* target = static_cast<std::uint8_t*>(out);
    // An empty read may lie at the stream's very end, where ExtentAt has no extent to find.
    for (std::size_t index = size > 0 ? ExtentAt(offset) : 0; size > 0; ++index) {
        const Extent& extent = m_extents[index];
        const std::uint64_t within = offset - extent.start;
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, extent.size - within));
        if (!m_file.Read(extent.offset + within, part, target)) {
            m_failed = true;
            return false;
        }
        target += part;
        offset += part;
        size -= part;
    }
    return true;
}

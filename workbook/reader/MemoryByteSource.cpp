/*
 * Copies a range out of the image, or copies nothing when the range leaves it.
 */
#include "workbook/reader/MemoryByteSource.h"

#include <cstring>

bool MemoryByteSource::Read(std::uint64_t offset, std::size_t size, void* out) const {
    // Subtracting after the first test avoids the overflow that offset + size could have.
    if (offset > m_size || size > m_size - offset) {
        return false;
    }
    if (size > 0) {
        std::memcpy(out, m_data + offset, size);
    }
    return true;
}

/*
 * Collects string parts in an 8-bit buffer until the first UTF-16 part moves the text to a wide
 * one, then copies the result into an arena.
 */
#include "workbook/reader/XlsTextBuilder.h"

#include "workbook/reader/LittleEndian.h"
#include "workbook/reader/TextArena.h"

void XlsTextBuilder::Clear() {
    m_narrow.clear();
    m_wide.clear();
    m_isWide = false;
}

void XlsTextBuilder::Widen() {
    m_isWide = true;
    for (const char byte : m_narrow) {
        // Where char is signed, byte 0xE9 would otherwise become 0xFFE9 instead of U+00E9.
        m_wide.push_back(static_cast<unsigned char>(byte));
    }
    m_narrow.clear();
}

void XlsTextBuilder::AppendNarrow(const std::uint8_t* bytes, std::size_t count) {
    if (m_isWide) {
        m_wide.append(bytes, bytes + count);
    } else {
        m_narrow.append(reinterpret_cast<const char*>(bytes), count);
    }
}

// Reads 2 * count bytes, so count is in units, not bytes.
void XlsTextBuilder::AppendWide(const std::uint8_t* bytes, std::size_t count) {
    if (!m_isWide) {
        Widen();
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_wide.push_back(static_cast<char16_t>(Le16(bytes + 2 * i)));
    }
}

Cell XlsTextBuilder::Store(TextArena& arena) const {
    return m_isWide ? Cell::FromWideText(arena.CopyWide(m_wide))
                    : Cell::FromNarrowText(arena.CopyNarrow(m_narrow));
}

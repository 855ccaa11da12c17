#pragma once

#include "workbook/reader/Cell.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TextArena;

// Collects one string of the workbook from its parts. Parts may be 8-bit or UTF-16; once a
// UTF-16 part arrives the whole string is UTF-16, the 8-bit parts widened byte by byte.
class XlsTextBuilder {
public:
    void Clear();
    void AppendNarrow(const std::uint8_t* bytes, std::size_t count);
    // count UTF-16 units, little-endian.
    void AppendWide(const std::uint8_t* bytes, std::size_t count);

    // A text cell with a copy of the string, NarrowText or WideText as collected.
    Cell Store(TextArena& arena) const;

private:
    void Widen();

    std::string m_narrow;
    std::u16string m_wide;
    bool m_isWide = false;
};

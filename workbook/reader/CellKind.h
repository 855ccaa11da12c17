#pragma once

#include <cstdint>

// What a worksheet cell holds, as the prompt lists render it.
enum class CellKind : std::uint8_t {
    Empty = 0,  // no value: no record, a blank, an error
    Integer,    // signed 32-bit integer
    Real,       // 64-bit IEEE double
    NarrowText, // zero-terminated 8-bit text, one byte per character as stored
    WideText,   // zero-terminated UTF-16 text
};

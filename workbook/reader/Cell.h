#pragma once

#include "workbook/reader/CellKind.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// One worksheet cell: a kind and its payload. Text points into storage owned by the workbook
// and stays valid until the workbook is released.
class Cell {
public:
    // The most units a cell's text holds.
    static constexpr std::uint32_t kMaxTextLength = (1u << 24) - 1;

    Cell() = default;

    static Cell FromInteger(std::int32_t value);
    static Cell FromReal(double value);
    // Integer when value is whole and fits 32 bits, else Real: how the formats that store
    // every number as text or as a double are read, so that 1, 2, 3 show as they were typed.
    static Cell FromNumber(double value);
    // Texts hold at most 16,777,215 units, longer ones are cut there; a workbook's strings
    // hold at most 65,535.
    static Cell FromNarrowText(std::string_view text);
    static Cell FromWideText(std::u16string_view text);

    CellKind Kind() const { return m_kind; }
    std::int32_t AsInteger() const {
        return m_kind == CellKind::Integer ? Payload<std::int32_t>() : 0;
    }
    double AsReal() const { return m_kind == CellKind::Real ? Payload<double>() : 0.0; }
    // "" unless the kind is NarrowText. The texts of a workbook are zero-terminated, the
    // fields of a text file are not: TextLength() is where a text ends.
    const char* AsNarrowText() const {
        return m_kind == CellKind::NarrowText ? Payload<const char*>() : "";
    }
    // u"" unless the kind is WideText; zero-terminated as AsNarrowText says.
    const char16_t* AsWideText() const {
        return m_kind == CellKind::WideText ? Payload<const char16_t*>() : u"";
    }
    // The number of text units (bytes or UTF-16 units) before the terminator; a stored
    // string may itself hold a zero unit, so this, not the terminator, ends the text.
    std::uint32_t TextLength() const { return m_textLength; }

private:
    template <typename Char> static Cell FromText(CellKind kind, std::basic_string_view<Char> text);
    template <typename T> T Payload() const {
        T value;
        std::memcpy(&value, m_payload, sizeof value);
        return value;
    }
    template <typename T> void SetPayload(CellKind kind, T value) {
        m_kind = kind;
        std::memcpy(m_payload, &value, sizeof value);
    }

    // The payload (an integer, a double or a text pointer) is kept as two 32-bit words and
    // the length shares a word with the kind, so that a cell takes 12 bytes with 4-byte
    // alignment and a sheet's cell table, with each cell's row and column, 20 bytes a cell.
    std::uint32_t m_payload[2] = {0, 0};
    std::uint32_t m_textLength : 24 = 0;
    CellKind m_kind : 8 = CellKind::Empty;
};

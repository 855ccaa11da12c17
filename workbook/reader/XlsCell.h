#pragma once

#include "workbook/reader/CellKind.h"

#include <cstdint>
#include <string_view>

// One worksheet cell: a kind and its payload. Text points into storage owned by the workbook
// and stays valid until the workbook is released.
class XlsCell {
public:
    XlsCell() = default;

    static XlsCell FromInteger(std::int32_t value);
    static XlsCell FromReal(double value);
    static XlsCell FromNarrowText(std::string_view text);
    static XlsCell FromWideText(std::u16string_view text);

    CellKind Kind() const { return m_kind; }
    std::int32_t AsInteger() const { return m_kind == CellKind::Integer ? m_integer : 0; }
    double AsReal() const { return m_kind == CellKind::Real ? m_real : 0.0; }
    // Zero-terminated; "" unless the kind is NarrowText.
    const char* AsNarrowText() const { return m_kind == CellKind::NarrowText ? m_narrow : ""; }
    // Zero-terminated; u"" unless the kind is WideText.
    const char16_t* AsWideText() const { return m_kind == CellKind::WideText ? m_wide : u""; }
    // The number of text units (bytes or UTF-16 units) before the terminator; a stored
    // string may itself hold a zero unit, so this, not the terminator, ends the text.
    std::uint32_t TextLength() const { return m_textLength; }

private:
    union {
        std::int32_t m_integer;
        double m_real;
        const char* m_narrow;
        const char16_t* m_wide = nullptr;
    };
    std::uint32_t m_textLength = 0;
    CellKind m_kind = CellKind::Empty;
};

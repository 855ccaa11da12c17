#pragma once

#include "workbook/reader/Workbook.h"

#include <cstdint>
#include <string_view>

// A workbook of one sheet of a given size whose texts are set one by one rather than read from
// a file: what a list filled with texts shows. Ten spaces, the text of an empty cell, make the
// cell empty again.
class TypedWorkbook : public Workbook {
public:
    TypedWorkbook(std::uint32_t rows, std::uint32_t columns);

    // Sets the text of (row, column) inside the sheet; the sheet shows it after Order().
    void SetText(std::uint32_t row, std::uint32_t column, std::u16string_view text);
    // Orders the texts set so far for look-up.
    void Order();

private:
    std::uint32_t m_rows;
    std::uint32_t m_columns;
};

#pragma once

#include "workbook/reader/Cell.h"

#include <cstdint>
#include <span>
#include <vector>

// A cell that has a record in the sheet, with its place.
struct PlacedCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    Cell cell;
};

// One worksheet: its name, its size (counted from row and column 0) and the cells that hold a
// value. Cells without a value are Empty. It costs memory for the cells it holds only, never
// for the places its size spans.
class Sheet {
public:
    std::uint32_t RowCount() const { return m_rowCount; }
    std::uint32_t ColumnCount() const { return m_columnCount; }

    // The cell at (row, column); an Empty cell where the sheet holds no value, also outside
    // the sheet's size.
    const Cell& CellAt(std::uint32_t row, std::uint32_t column) const;

    // Every cell that holds a value, ordered by row and then by column, each place once.
    std::span<const PlacedCell> Cells() const { return m_cells; }

    // The name as UTF-16 when the file stores it so, else null.
    const char16_t* WideName() const { return m_wideName; }
    // The name as 8-bit text when the file stores it compressed, else null.
    const char* NarrowName() const { return m_narrowName; }

private:
    friend class SheetBuilder;

    struct RowStart {
        std::uint32_t row = 0;
        std::uint32_t first = 0; // index in m_cells of the row's first cell
    };

    std::uint32_t m_rowCount = 0;
    std::uint32_t m_columnCount = 0;
    std::vector<PlacedCell> m_cells;
    // Where the cells of each row that holds any begin in m_cells, by row.
    std::vector<RowStart> m_rows;
    const char16_t* m_wideName = nullptr;
    const char* m_narrowName = nullptr;
};

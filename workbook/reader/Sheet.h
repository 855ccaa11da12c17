#pragma once

#include "workbook/reader/Cell.h"
#include "workbook/reader/WideBuffer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A cell that has a record in the sheet, with its place.
struct PlacedCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    Cell cell;
};

// One worksheet: its name, its size (counted from row and column 0) and the cells that hold a
// value. Cells without a value are Empty. It costs memory for the cells it holds only, never
// for the places its size spans: a row or column without a value costs nothing.
//
// The cells are held in one of two ways. A workbook's sheet keeps a PlacedCell per value, its
// text in the workbook's arena. A text file's sheet keeps its fields' texts one after another
// in one buffer and, per field, its length in a byte or a few (seven bits a byte, the high bit
// saying that more follow): a field costs its text and a byte, its column being its place in
// its row and its text following the texts of the fields before it.
class Sheet {
public:
    std::uint32_t RowCount() const { return m_rowCount; }
    std::uint32_t ColumnCount() const { return m_columnCount; }

    // The cell at (row, column); an Empty cell where the sheet holds no value, also outside
    // the sheet's size.
    Cell CellAt(std::uint32_t row, std::uint32_t column) const;

    // Calls visit(row, column, cell) for every cell inside the sheet's size that holds a
    // value, ordered by row and then by column, each place once; only those of the first
    // columns columns when columns is given, so that a wide sheet's other cells cost nothing.
    template <typename Visit>
    void VisitCells(Visit&& visit, std::uint32_t columns = UINT32_MAX) const;
    // The number of cells that VisitCells visits.
    std::size_t ValueCount() const;

    // The name as UTF-16 when the file stores it so, else null.
    const char16_t* WideName() const { return m_wideName; }
    // The name as 8-bit text when the file stores it compressed, else null.
    const char* NarrowName() const { return m_narrowName; }

private:
    friend class SheetBuilder;

    struct RowStart {
        std::uint32_t row = 0;
        // Index in m_cells of the row's first cell, or in m_fieldLengths of its first field's.
        std::uint32_t first = 0;
    };

    std::size_t RowEnd(std::size_t rowIndex) const;
    // The field whose length starts at m_fieldLengths[at] and whose text at m_fieldText[text],
    // as a cell; moves both on to the next field.
    Cell NextField(std::size_t& at, std::size_t& text) const;

    std::uint32_t m_rowCount = 0;
    std::uint32_t m_columnCount = 0;
    std::vector<PlacedCell> m_cells;
    // Where the cells of each row that holds any begin, by row.
    std::vector<RowStart> m_rows;
    // A text file's fields: their lengths, where each row's texts begin in m_fieldText (by
    // the index of the row in m_rows) and the texts. An empty field is an Empty cell. Field
    // texts are not zero-terminated.
    std::vector<std::uint8_t> m_fieldLengths;
    std::vector<std::uint32_t> m_rowTexts;
    WideBuffer m_fieldText;
    const char16_t* m_wideName = nullptr;
    const char* m_narrowName = nullptr;
};

template <typename Visit> void Sheet::VisitCells(Visit&& visit, std::uint32_t columns) const {
    if (m_fieldLengths.empty()) {
        for (const PlacedCell& placed : m_cells) {
            if (placed.column < columns) {
                visit(placed.row, placed.column, placed.cell);
            }
        }
        return;
    }
    const std::uint32_t columnEnd = std::min(m_columnCount, columns);
    for (std::size_t r = 0; r < m_rows.size() && m_rows[r].row < m_rowCount; ++r) {
        std::size_t at = m_rows[r].first;
        std::size_t text = m_rowTexts[r];
        const std::size_t end = RowEnd(r);
        for (std::uint32_t column = 0; at < end && column < columnEnd; ++column) {
            const Cell cell = NextField(at, text);
            if (cell.Kind() != CellKind::Empty) {
                visit(m_rows[r].row, column, cell);
            }
        }
    }
}

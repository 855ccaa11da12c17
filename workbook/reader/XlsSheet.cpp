/*
 * Finds a cell by binary search in its row's slice of m_cells, so each slice must be sorted by
 * column and m_rowStarts needs an entry past the last row.
 */
#include "workbook/reader/XlsSheet.h"

#include <algorithm>

const XlsCell& XlsSheet::CellAt(std::uint32_t row, std::uint32_t column) const {
    static const XlsCell empty{};
    if (row >= m_rowCount) {
        return empty;
    }
    const auto begin = m_cells.begin() + m_rowStarts[row];
    const auto end = m_cells.begin() + m_rowStarts[row + 1];
    const auto found =
        std::lower_bound(begin, end, column, [](const PlacedCell& placed, std::uint32_t c) {
            return placed.column < c;
        });
    return found != end && found->column == column ? found->cell : empty;
}

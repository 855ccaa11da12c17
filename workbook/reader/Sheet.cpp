#include "workbook/reader/Sheet.h"

#include <algorithm>

const Cell& Sheet::CellAt(std::uint32_t row, std::uint32_t column) const {
    static const Cell empty{};
    const auto found =
        std::lower_bound(m_rows.begin(), m_rows.end(), row,
                         [](const RowStart& start, std::uint32_t r) { return start.row < r; });
    if (found == m_rows.end() || found->row != row) {
        return empty;
    }
    const auto begin = m_cells.begin() + found->first;
    const auto end = std::next(found) == m_rows.end() ? m_cells.end()
                                                      : m_cells.begin() + std::next(found)->first;
    const auto cell =
        std::lower_bound(begin, end, column, [](const PlacedCell& placed, std::uint32_t c) {
            return placed.column < c;
        });
    return cell != end && cell->column == column ? cell->cell : empty;
}

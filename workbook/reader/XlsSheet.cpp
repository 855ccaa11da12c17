#include "workbook/reader/XlsSheet.h"

#include <algorithm>

const XlsCell& XlsSheet::CellAt(std::uint32_t row, std::uint32_t column) const {
    static const XlsCell empty{};
    const auto before = [](const PlacedCell& placed, std::pair<std::uint32_t, std::uint32_t> at) {
        return std::pair(placed.row, placed.column) < at;
    };
    const auto found =
        std::lower_bound(m_cells.begin(), m_cells.end(), std::pair(row, column), before);
    if (found == m_cells.end() || found->row != row || found->column != column) {
        return empty;
    }
    return found->cell;
}

#include "workbook/reader/SheetBuilder.h"

#include <algorithm>
#include <utility>

void SheetBuilder::Add(std::uint32_t row, std::uint32_t column, const Cell& cell) {
    m_sheet.m_cells.push_back({row, column, cell});
    Extend(row, column);
}

void SheetBuilder::Extend(std::uint32_t row, std::uint32_t column) {
    // Places at the top of the 32-bit range cannot be counted past; no format reaches them.
    m_rowExtent = std::max(m_rowExtent, row < UINT32_MAX ? row + 1 : row);
    m_columnExtent = std::max(m_columnExtent, column < UINT32_MAX ? column + 1 : column);
}

void SheetBuilder::Finish(std::uint32_t rows, std::uint32_t columns) {
    m_sheet.m_rowCount = std::min(rows, m_rowExtent);
    m_sheet.m_columnCount = std::min(columns, m_columnExtent);
    std::erase_if(m_sheet.m_cells, [&](const PlacedCell& placed) {
        return placed.row >= m_sheet.m_rowCount || placed.column >= m_sheet.m_columnCount;
    });
    Order();
    m_sheet.m_cells.shrink_to_fit();
    IndexRows();
}

void SheetBuilder::Order() {
    std::vector<PlacedCell>& cells = m_sheet.m_cells;
    const auto before = [](const PlacedCell& a, const PlacedCell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before)) {
        std::stable_sort(cells.begin(), cells.end(), before);
    }
    // Where a file holds two cells for one place, the later one counts.
    const auto same = [](const PlacedCell& a, const PlacedCell& b) {
        return a.row == b.row && a.column == b.column;
    };
    if (std::adjacent_find(cells.begin(), cells.end(), same) == cells.end()) {
        return;
    }
    std::vector<PlacedCell> unique;
    unique.reserve(cells.size());
    for (const PlacedCell& placed : cells) {
        if (!unique.empty() && same(unique.back(), placed)) {
            unique.back() = placed;
        } else {
            unique.push_back(placed);
        }
    }
    cells = std::move(unique);
}

void SheetBuilder::IndexRows() {
    std::vector<Sheet::RowStart>& rows = m_sheet.m_rows;
    const std::vector<PlacedCell>& cells = m_sheet.m_cells;
    rows.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 0 || cells[i].row != cells[i - 1].row) {
            rows.push_back({cells[i].row, static_cast<std::uint32_t>(i)});
        }
    }
    rows.shrink_to_fit();
}

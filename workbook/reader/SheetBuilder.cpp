/*
 * Turns what a reader met into a sheet that can be searched by place. Cells are kept in arrival
 * order until Finish or FinishAt filters, sorts and indexes them, so look-up has to wait for that
 * call. Text fields are stored in final form as they come, and finishing them only sets the size.
 * Both paths fill m_rows, with indexes into the cells on one and into the length bytes on the
 * other.
 */
#include "workbook/reader/SheetBuilder.h"

#include <algorithm>
#include <utility>

void SheetBuilder::Add(std::uint32_t row, std::uint32_t column, const Cell& cell) {
    m_sheet.m_cells.push_back({row, column, cell});
    Extend(row, column);
}

void SheetBuilder::StartFieldRow(std::uint32_t row) {
    // Both positions are taken before the row's first length is added, so they mark where its
    // first field begins.
    m_sheet.m_rows.push_back({row, static_cast<std::uint32_t>(m_sheet.m_fieldLengths.size())});
    m_sheet.m_rowTexts.push_back(static_cast<std::uint32_t>(m_fieldTextEnd));
}

void SheetBuilder::AddLongFieldLength(std::size_t length) {
    // The low seven bits go first: 300 is stored as 0xAC, then 0x02.
    do {
        m_sheet.m_fieldLengths.push_back(
            static_cast<std::uint8_t>((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
        length >>= 7;
    } while (length > 0);
}

void SheetBuilder::Finish(std::uint32_t rows, std::uint32_t columns) {
    FinishAt(std::min(rows, m_rowExtent), std::min(columns, m_columnExtent));
}

void SheetBuilder::FinishAt(std::uint32_t rows, std::uint32_t columns) {
    m_sheet.m_rowCount = rows;
    m_sheet.m_columnCount = columns;
    if (!m_sheet.m_fieldLengths.empty()) {
        return; // fields are held to the size where they are read
    }
    std::erase_if(m_sheet.m_cells, [&](const PlacedCell& placed) {
        return placed.row >= m_sheet.m_rowCount || placed.column >= m_sheet.m_columnCount;
    });
    // Duplicates are settled before empty cells go, or an overwritten value would reappear.
    Order();
    // A place whose later cell is empty holds no value.
    std::erase_if(m_sheet.m_cells,
                  [](const PlacedCell& placed) { return placed.cell.Kind() == CellKind::Empty; });
    m_sheet.m_cells.shrink_to_fit();
    IndexRows();
}

void SheetBuilder::Order() {
    std::vector<PlacedCell>& cells = m_sheet.m_cells;
    const auto before = [](const PlacedCell& a, const PlacedCell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    };
    // The sort must be stable: equal places stay in arrival order, which the merge below relies
    // on.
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
        // Cells in rows 0, 0 and 3 give the entries {0, 0} and {3, 2}; rows without cells get
        // none.
        if (i == 0 || cells[i].row != cells[i - 1].row) {
            rows.push_back({cells[i].row, static_cast<std::uint32_t>(i)});
        }
    }
    rows.shrink_to_fit();
}

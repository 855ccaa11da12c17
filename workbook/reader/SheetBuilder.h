#pragma once

#include "workbook/reader/Sheet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The grid of the .xlsx, .ods and text formats; cells beyond it are not read.
inline constexpr std::uint32_t kGridRows = 1u << 20;
inline constexpr std::uint32_t kGridColumns = 1u << 14;

// Fills one Sheet as a reader meets its cells, in any order. The sheet's size is the extent
// of the places the file really holds, held to what the file claims when it claims less, so a
// claim never costs more than the cells behind it.
class SheetBuilder {
public:
    explicit SheetBuilder(Sheet& sheet) : m_sheet(sheet) {}
    // A new sheet at the end of sheets, named name (a text that lives as long as the sheet).
    SheetBuilder(std::vector<Sheet>& sheets, const char16_t* name)
        : m_sheet(sheets.emplace_back()) {
        SetWideName(name);
    }

    void Reserve(std::size_t cells) { m_sheet.m_cells.reserve(cells); }
    // A cell holding a value; where two come for one place, the later one counts.
    void Add(std::uint32_t row, std::uint32_t column, const Cell& cell);
    // A place the file holds without a value (a formatted blank): it counts for the size only.
    void Extend(std::uint32_t row, std::uint32_t column);

    // Sets the size to the extent met, at most rows x columns, drops the cells outside it and
    // orders the rest for look-up.
    void Finish(std::uint32_t rows = kGridRows, std::uint32_t columns = kGridColumns);

    void SetWideName(const char16_t* name) { m_sheet.m_wideName = name; }
    void SetNarrowName(const char* name) { m_sheet.m_narrowName = name; }

private:
    void Order();
    void IndexRows();

    Sheet& m_sheet;
    std::uint32_t m_rowExtent = 0;    // one past the last row met
    std::uint32_t m_columnExtent = 0; // one past the last column met
};

#pragma once

#include "workbook/reader/Sheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The grid of the .xlsx, .ods and text formats; cells beyond it are not read.
inline constexpr std::uint32_t kGridRows = 1u << 20;
inline constexpr std::uint32_t kGridColumns = 1u << 14;

// Fills one Sheet as a reader meets its cells, in any order, or a text file's fields, row by
// row. The sheet's size is the extent of the places the file really holds, held to what the
// file claims when it claims less, so a claim never costs more than the cells behind it; or,
// where the format says so, the size the file gives.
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
    void Extend(std::uint32_t row, std::uint32_t column) {
        // Places at the top of the 32-bit range cannot be counted past; no format reaches them.
        m_rowExtent = std::max(m_rowExtent, row < UINT32_MAX ? row + 1 : row);
        m_columnExtent = std::max(m_columnExtent, column < UINT32_MAX ? column + 1 : column);
    }

    // A text file's fields instead of cells: fields come row by row, each row's from column 0
    // on, their texts one after another, from offset 0 on, in the text that SetFieldText
    // hands over at last.
    void ReserveFields(std::size_t fields) { m_sheet.m_fieldLengths.reserve(fields); }
    void AddField(std::uint32_t row, std::uint32_t column, std::size_t length) {
        if (column == 0) {
            StartFieldRow(row);
        }
        if (length > 0) {
            Extend(row, column);
        }
        m_fieldTextEnd += length;
        std::vector<std::uint8_t>& lengths = m_sheet.m_fieldLengths;
        if (length <= 0x7F) {
            lengths.push_back(static_cast<std::uint8_t>(length));
            return;
        }
        AddLongFieldLength(length);
    }
    void SetFieldText(WideBuffer&& text) { m_sheet.m_fieldText = std::move(text); }

    // Sets the size to the extent met, at most rows x columns, drops the cells outside it and
    // orders the rest for look-up.
    void Finish(std::uint32_t rows = kGridRows, std::uint32_t columns = kGridColumns);
    // The same with the size rows x columns, whatever the cells reach.
    void FinishAt(std::uint32_t rows, std::uint32_t columns);

    void SetWideName(const char16_t* name) { m_sheet.m_wideName = name; }
    void SetNarrowName(const char* name) { m_sheet.m_narrowName = name; }

private:
    void StartFieldRow(std::uint32_t row);
    // A length of more than seven bits, seven bits a byte, the high bit saying more follow.
    void AddLongFieldLength(std::size_t length);
    void Order();
    void IndexRows();

    Sheet& m_sheet;
    std::uint32_t m_rowExtent = 0;    // one past the last row met
    std::uint32_t m_columnExtent = 0; // one past the last column met
    std::size_t m_fieldTextEnd = 0;   // where the texts of the fields added so far end
};

/*
 * Looks up and counts the cells of a finished sheet in either of its two storage forms; a
 * non-empty m_fieldLengths selects the packed fields. CellAt finds the row in m_rows, takes its
 * range from RowEnd and then searches placed cells by column or decodes fields through NextField.
 * Both searches depend on rows and columns being in ascending order.
 */
#include "workbook/reader/Sheet.h"

#include <algorithm>

// Takes an index into m_rows, not a row number. A row ends where the next stored one begins, the
// last at the end of the storage in use.
std::size_t Sheet::RowEnd(std::size_t rowIndex) const {
    if (rowIndex + 1 < m_rows.size()) {
        return m_rows[rowIndex + 1].first;
    }
    return m_fieldLengths.empty() ? m_cells.size() : m_fieldLengths.size();
}

Cell Sheet::NextField(std::size_t& at, std::size_t& text) const {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = m_fieldLengths[at++];
        // The low seven bits come first: bytes 0xAC 0x02 give 44 + (2 << 7) = 300. There is no
        // bounds check, so callers must keep at before the row's end.
        length |= std::size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    const std::size_t start = text;
    text += length;
    if (length == 0) {
        return {};
    }
    return Cell::FromWideText(std::u16string_view(m_fieldText.data() + start, length));
}

Cell Sheet::CellAt(std::uint32_t row, std::uint32_t column) const {
    if (row >= m_rowCount || column >= m_columnCount) {
        return {};
    }
    // Where no row before it is missing, a row is found at its own index without a search.
    const auto found = row < m_rows.size() && m_rows[row].row == row
                           ? m_rows.begin() + std::ptrdiff_t(row)
                           : std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                              [](const RowStart& start, std::uint32_t r) {
                                                  return start.row < r;
                                              });
    // The search stops at the first row not before the wanted one, which may be a later row when
    // the wanted one holds nothing.
    if (found == m_rows.end() || found->row != row) {
        return {};
    }
    const std::size_t index = std::size_t(found - m_rows.begin());
    const std::size_t begin = found->first;
    const std::size_t end = RowEnd(index);
    if (!m_fieldLengths.empty()) {
        // A row's fields are walked from its first: a row holds at most 16384 of them.
        std::size_t at = begin;
        // Decoding must start at the row's own text offset, as each field's text position follows
        // from the lengths before it.
        std::size_t text = m_rowTexts[index];
        for (std::uint32_t c = 0; at < end; ++c) {
            const Cell cell = NextField(at, text);
            if (c == column) {
                return cell;
            }
        }
        return {};
    }
    const auto cells = m_cells.begin();
    const auto cell = std::lower_bound(
        cells + std::ptrdiff_t(begin), cells + std::ptrdiff_t(end), column,
        [](const PlacedCell& placed, std::uint32_t c) { return placed.column < c; });
    return cell != cells + std::ptrdiff_t(end) && cell->column == column ? cell->cell : Cell{};
}

std::size_t Sheet::ValueCount() const {
    if (m_fieldLengths.empty()) {
        return m_cells.size();
    }
    // Empty fields have a length entry too, so the size of m_fieldLengths would count too many;
    // the fields are walked instead.
    std::size_t count = 0;
    VisitCells([&count](std::uint32_t, std::uint32_t, const Cell&) { ++count; });
    return count;
}

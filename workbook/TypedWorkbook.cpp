/*
 * Fills a single sheet in memory through SheetBuilder: the constructor adds the sheet, SetText
 * puts cells into it and Order finishes it at the fixed size.
 */
#include "workbook/TypedWorkbook.h"

#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/TextArena.h"

TypedWorkbook::TypedWorkbook(std::uint32_t rows, std::uint32_t columns)
    : m_rows(rows), m_columns(columns) {
    Run([this] {
        m_sheets.emplace_back();
        return WorkbookError::None;
    });
}

void TypedWorkbook::SetText(std::uint32_t row, std::uint32_t column, std::u16string_view text) {
    // A place outside the sheet is passed over without a word.
    if (row >= m_rows || column >= m_columns) {
        return;
    }
    const bool empty = text == std::u16string_view(u"          ");
    SheetBuilder(m_sheets[0])
        .Add(row, column, empty ? Cell{} : Cell::FromWideText(m_texts->CopyWide(text)));
}

void TypedWorkbook::Order() {
    SheetBuilder(m_sheets[0]).FinishAt(m_rows, m_columns);
}

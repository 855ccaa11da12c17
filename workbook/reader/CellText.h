#pragma once

#include "workbook/reader/XlsCell.h"
#include "workbook/reader/XlsSheet.h"

#include <string>

// The text a prompt list shows for a cell: ten spaces for Empty, "%d" for Integer, "%.6lf" in
// the current C locale for Real, 8-bit text widened byte by byte, UTF-16 text unchanged.
std::u16string CellText(const XlsCell& cell);
// Appends that text to out, for callers rendering many cells.
void AppendCellText(std::u16string& out, const XlsCell& cell);

// The sheet's title: its UTF-16 name, else its 8-bit name widened byte by byte.
std::u16string SheetTitle(const XlsSheet& sheet);

#pragma once

#include "workbook/reader/Cell.h"
#include "workbook/reader/NumberFormat.h"
#include "workbook/reader/Sheet.h"

#include <string>

// The text a prompt list shows for a cell: ten spaces for Empty, "%d" for Integer, "%.6f" with
// the decimal separator of numbers for Real, 8-bit text widened byte by byte, UTF-16 text
// unchanged.
std::u16string CellText(const Cell& cell, const NumberFormat& numbers = {});
// Appends that text to out, for callers rendering many cells.
void AppendCellText(std::u16string& out, const Cell& cell, const NumberFormat& numbers);

// The sheet's title: its UTF-16 name, else its 8-bit name widened byte by byte.
std::u16string SheetTitle(const Sheet& sheet);

#pragma once

#include "workbook/reader/Workbook.h"

// Renders every stored cell, every place looked up and every sheet title of a read workbook, so
// that the sanitizers see every byte the readers hand out.
void RenderWorkbook(const Workbook& workbook);

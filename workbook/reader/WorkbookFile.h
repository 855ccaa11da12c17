#pragma once

#include "workbook/reader/Workbook.h"

#include <cstddef>
#include <filesystem>
#include <memory>

struct ReadWatch;

// Opens a workbook of any supported format with the reader its content calls for: a compound
// file is an Excel 97-2003 workbook, a zip holding xl/workbook.xml an .xlsx workbook, a zip
// whose mimetype names an OpenDocument spreadsheet an .ods one, and anything else a text
// prompt list, one sheet named after the file. A file named .xls, .xlsx or .ods whose content
// is none of these gets that format's refusal rather than being read as text. The result is
// never null; its Error() is None when the workbook was read. With a watch, the bytes read are
// counted there and the watch can stop the read.
std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path,
                                           ReadWatch* watch = nullptr);
// The same for a file image in memory, with the name the file would have.
std::unique_ptr<Workbook> OpenWorkbookMemory(const void* data, std::size_t size,
                                             const std::filesystem::path& name);

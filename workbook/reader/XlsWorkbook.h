#pragma once

#include "workbook/reader/Workbook.h"

#include <cstddef>
#include <filesystem>

class ByteSource;

// An Excel 97-2003 workbook: the worksheets of the "Workbook" stream of a compound file.
class XlsWorkbook : public Workbook {
public:
    // True when the file opens as a compound file and its workbook can be read; a compound
    // file without a "Workbook" stream opens with no sheets. On false, Error() tells why.
    bool Open(const std::filesystem::path& path);
    // The same for a file image in memory; the bytes need not outlive the call.
    bool OpenMemory(const void* data, std::size_t size);
    // The same for a file image read through source, which must outlive the call only.
    bool OpenSource(const ByteSource& source);

private:
    friend class BiffWorkbookParser;

    WorkbookError Load(const ByteSource& source);
};

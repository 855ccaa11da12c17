#pragma once

#include "workbook/reader/XlsError.h"
#include "workbook/reader/XlsSheet.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

class ByteSource;
class TextArena;

// An Excel 97-2003 workbook: the worksheets of the "Workbook" stream of a compound file.
// Every sheet, cell and text it hands out stays valid until the workbook is released or
// opened again.
class XlsWorkbook {
public:
    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // True when the file opens as a compound file and its workbook can be read; a compound
    // file without a "Workbook" stream opens with no sheets. On false, Error() tells why.
    bool Open(const std::filesystem::path& path);
    // The same for a file image in memory; the bytes need not outlive the call.
    bool OpenMemory(const void* data, std::size_t size);

    XlsError Error() const { return m_error; }

    std::size_t SheetCount() const { return m_sheets.size(); }
    // Worksheet index, or null when index is out of range.
    const XlsSheet* SheetAt(std::size_t index) const;

private:
    friend class BiffWorkbookParser;

    void Clear();
    bool Load(const ByteSource& source);

    std::vector<XlsSheet> m_sheets;
    std::unique_ptr<TextArena> m_texts;
    XlsError m_error = XlsError::None;
};

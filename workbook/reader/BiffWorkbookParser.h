#pragma once

#include "workbook/reader/BiffRecordReader.h"
#include "workbook/reader/WorkbookError.h"
#include "workbook/reader/XlsTextBuilder.h"

#include <vector>

class TextArena;
class XlsWorkbook;

// Reads the workbook globals (the sheet entries and the shared strings) and then every
// worksheet substream they point to.
class BiffWorkbookParser {
public:
    BiffWorkbookParser(XlsWorkbook& workbook, TextArena& texts)
        : m_workbook(workbook), m_texts(texts) {}

    WorkbookError Parse(const ByteSource& stream);

private:
    struct BoundSheet {
        std::uint32_t position = 0;
        Cell name;
    };

    WorkbookError ReadGlobals(const ByteSource& stream, BiffRecordReader& reader);
    void ReadBoundSheet(ByteSpan data);
    void ReadSharedStrings(const ByteSource& stream, ByteSpan data, BiffRecordReader& reader);
    void ReadSheets(const ByteSource& stream);

    XlsWorkbook& m_workbook;
    TextArena& m_texts;
    XlsTextBuilder m_text;
    std::vector<BoundSheet> m_boundSheets;
    std::vector<Cell> m_sharedStrings;
};

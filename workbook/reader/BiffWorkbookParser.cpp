#include "workbook/reader/BiffWorkbookParser.h"

#include "workbook/reader/BiffRecordCursor.h"
#include "workbook/reader/BiffRecordTypes.h"
#include "workbook/reader/BiffSheetParser.h"
#include "workbook/reader/LittleEndian.h"
#include "workbook/reader/TextArena.h"
#include "workbook/reader/XlsWorkbook.h"

#include <algorithm>

namespace {

constexpr std::size_t kMinStringBytes = 3; // character count and flags

bool IsBof(const BiffRecord& record, std::uint16_t kind) {
    return record.type == BiffRecordType::kBof && record.data.size() >= 4 &&
           Le16(&record.data[0]) == BiffBof::kVersion8 && Le16(&record.data[2]) == kind;
}

// The size of the CONTINUE records from offset on, read ahead with a reader of its own.
std::uint64_t ContinuedBytes(const ByteSource& stream, std::uint64_t offset) {
    BiffRecordReader reader(stream, offset);
    BiffRecord record;
    std::uint64_t bytes = 0;
    while (reader.NextContinue(record)) {
        bytes += record.data.size();
    }
    return bytes;
}

} // namespace

WorkbookError BiffWorkbookParser::Parse(const ByteSource& stream) {
    BiffRecordReader reader(stream, 0);
    BiffRecord record;
    if (!reader.Next(record) || !IsBof(record, BiffBof::kGlobals)) {
        return WorkbookError::NotWorkbook;
    }
    const WorkbookError error = ReadGlobals(stream, reader);
    if (error == WorkbookError::None) {
        ReadSheets(stream);
    }
    return error;
}

WorkbookError BiffWorkbookParser::ReadGlobals(const ByteSource& stream, BiffRecordReader& reader) {
    BiffRecord record;
    while (reader.Next(record) && record.type != BiffRecordType::kEof) {
        switch (record.type) {
        case BiffRecordType::kFilePass:
            return WorkbookError::Encrypted;
        case BiffRecordType::kBoundSheet:
            ReadBoundSheet(record.data);
            break;
        case BiffRecordType::kSst:
            ReadSharedStrings(stream, record.data, reader);
            break;
        default:
            break;
        }
    }
    return WorkbookError::None;
}

void BiffWorkbookParser::ReadBoundSheet(ByteSpan data) {
    if (data.size() < 6) {
        return;
    }
    BiffRecordCursor cursor(data);
    cursor.Skip(6);
    cursor.ReadShortString(m_text);
    m_boundSheets.push_back({Le32(&data[0]), m_text.Store(m_texts)});
}

void BiffWorkbookParser::ReadSharedStrings(const ByteSource& stream, ByteSpan data,
                                           BiffRecordReader& reader) {
    const std::uint64_t bytes = data.size() + ContinuedBytes(stream, reader.Offset());
    BiffRecordCursor cursor(data, reader);
    std::uint32_t total = 0;
    std::uint32_t unique = 0;
    if (!cursor.ReadU32(total) || !cursor.ReadU32(unique)) {
        return;
    }
    // A table claiming more strings than it holds is cut to what it holds.
    m_sharedStrings.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(unique, bytes / kMinStringBytes)));
    for (std::uint32_t i = 0; i < unique && !cursor.AtEnd(); ++i) {
        const bool whole = cursor.ReadString(m_text);
        m_sharedStrings.push_back(m_text.Store(m_texts));
        if (!whole) {
            break;
        }
    }
}

void BiffWorkbookParser::ReadSheets(const ByteSource& stream) {
    // Sheets come in the order of their substreams.
    std::stable_sort(
        m_boundSheets.begin(), m_boundSheets.end(),
        [](const BoundSheet& a, const BoundSheet& b) { return a.position < b.position; });
    // Substreams do not overlap: an entry pointing into one already read is skipped, which
    // also keeps crafted entries from reading the same records over and over.
    std::uint64_t end = 0;
    for (const BoundSheet& bound : m_boundSheets) {
        Sheet sheet;
        BiffSheetParser parser(m_sharedStrings, m_texts);
        // Chart, macro and module sheets, and entries pointing outside the stream, are skipped.
        if (bound.position >= end && parser.Parse(stream, bound.position, sheet, end)) {
            BiffSheetParser::SetName(sheet, bound.name);
            m_workbook.m_sheets.push_back(std::move(sheet));
        }
    }
}

#pragma once

#include "workbook/reader/BiffRecordReader.h"
#include "workbook/reader/Sheet.h"
#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/XlsTextBuilder.h"

#include <optional>
#include <span>

class TextArena;

// Reads one worksheet substream into a Sheet: its size from the Dimensions record (a sheet
// without one is empty), and every cell record inside that size. Charts embedded in the sheet
// (BOF ... EOF blocks) are skipped with all their records.
class BiffSheetParser {
public:
    BiffSheetParser(std::span<const Cell> sharedStrings, TextArena& texts)
        : m_sharedStrings(sharedStrings), m_texts(texts) {}

    // False when no worksheet BOF record stands at position. Sets end to where the
    // substream's records end.
    bool Parse(const ByteSource& stream, std::uint64_t position, Sheet& sheet, std::uint64_t& end);

    // Fills in a name read from the sheet's entry in the workbook globals.
    static void SetName(Sheet& sheet, const Cell& name);

private:
    struct Place {
        std::uint32_t row = 0;
        std::uint32_t column = 0;
    };

    static std::size_t CountCells(const ByteSource& stream, std::uint64_t offset);
    void ReadRecord(const BiffRecord& record, BiffRecordReader& reader);
    void ReadDimensions(ByteSpan data);
    void ReadMulRk(ByteSpan data);
    void ReadBoolErr(ByteSpan data);
    void ReadLabelSst(ByteSpan data);
    void ReadFormula(ByteSpan data);
    void ReadStringCell(Place place, ByteSpan data, std::size_t skip, BiffRecordReader& reader);
    void Add(Place place, const Cell& cell);

    std::span<const Cell> m_sharedStrings;
    TextArena& m_texts;
    XlsTextBuilder m_text;
    SheetBuilder* m_builder = nullptr;
    bool m_haveDimensions = false;
    std::uint32_t m_claimedRows = 0;
    std::uint32_t m_claimedColumns = 0;
    // A formula whose string result follows in a String record.
    std::optional<Place> m_pendingString;
};

/*
 * Turns one worksheet substream into the cells of a Sheet. Parse checks the opening BOF, counts
 * the cells in a first pass, then hands each record of the sheet itself to ReadRecord, whose
 * helpers decode it and store through Add. A formula with a text result spans two records:
 * ReadFormula remembers the place, and the String record that follows fills it. Records too short
 * for their fields add nothing, so damage costs single cells and not the sheet.
 */
#include "workbook/reader/BiffSheetParser.h"

#include "workbook/reader/BiffRecordCursor.h"
#include "workbook/reader/BiffRecordTypes.h"
#include "workbook/reader/LittleEndian.h"
#include "workbook/reader/TextArena.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kMaxRows = 65536;
constexpr std::uint32_t kMaxColumns = 256;
constexpr std::size_t kCellHeaderBytes = 6; // row, column, format index
constexpr std::size_t kRkEntryBytes = 6;    // format index, RK value

// An RK value: a 30-bit integer or the upper 30 bits of a double, optionally hundredths.
Cell DecodeRk(std::uint32_t rk) {
    // Bit 0 asks for division by 100, bit 1 marks an integer. 49383 has both set: shifted right by
    // 2 it is 12345, which gives 123.45. The shift is on a signed value, so negative numbers keep
    // their sign.
    const bool hundredths = (rk & 0x01) != 0;
    if ((rk & 0x02) != 0) {
        const std::int32_t number = static_cast<std::int32_t>(rk) >> 2;
        return hundredths ? Cell::FromReal(number / 100.0) : Cell::FromInteger(number);
    }
    // The two flag bits are cleared and the rest becomes the top of the double: 0x3FF00000 gives
    // 1.0, and 0x3FF00001 gives 0.01.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return Cell::FromReal(hundredths ? value / 100.0 : value);
}

bool IsValueRecord(std::uint16_t type) {
    using namespace BiffRecordType;
    // The records that give at most one cell. MulRk is counted by its size, and String is left out
    // because its formula has been counted.
    return type == kRk || type == kNumber || type == kBoolErr || type == kLabelSst ||
           type == kLabel || type == kRString || type == kFormula;
}

} // namespace

void BiffSheetParser::SetName(Sheet& sheet, const Cell& name) {
    SheetBuilder builder(sheet);
    // Anything but WideText is taken as 8-bit text, so name must be a text cell.
    if (name.Kind() == CellKind::WideText) {
        builder.SetWideName(name.AsWideText());
    } else {
        builder.SetNarrowName(name.AsNarrowText());
    }
}

bool BiffSheetParser::Parse(const ByteSource& stream, std::uint64_t position, Sheet& sheet,
                            std::uint64_t& end) {
    BiffRecordReader reader(stream, position);
    BiffRecord record;
    // Refused before sheet or end is touched.
    if (!reader.Next(record) || record.type != BiffRecordType::kBof || record.data.size() < 4 ||
        Le16(&record.data[0]) != BiffBof::kVersion8 ||
        Le16(&record.data[2]) != BiffBof::kWorksheet) {
        return false;
    }
    SheetBuilder builder(sheet);
    // Add stores through this pointer to a local, so it works only until Parse clears it below.
    m_builder = &builder;
    builder.Reserve(CountCells(stream, reader.Offset()));
    // Substreams nested in the sheet, such as charts, have their own BOF and EOF. A nested BOF
    // raises depth to 1 and its EOF brings it back to 0; only an EOF met at 0 closes the sheet.
    int depth = 0;
    while (reader.Next(record)) {
        if (record.type == BiffRecordType::kBof) {
            ++depth;
        } else if (record.type == BiffRecordType::kEof) {
            if (depth-- == 0) {
                break;
            }
        } else if (depth == 0) {
            ReadRecord(record, reader);
        }
    }
    // After the loop, since the claimed size comes from a record read in it.
    builder.FinishAt(m_claimedRows, m_claimedColumns);
    m_builder = nullptr;
    // Just past the sheet's EOF, or where the walk stopped if there was none.
    end = reader.Offset();
    return true;
}

std::size_t BiffSheetParser::CountCells(const ByteSource& stream, std::uint64_t offset) {
    // A first pass over the records sizes the cell table once, so that a large sheet does not
    // pass through ever larger copies of it.
    BiffRecordReader reader(stream, offset);
    std::size_t count = 0;
    int depth = 0;
    BiffRecord record;
    while (reader.Next(record) && !(record.type == BiffRecordType::kEof && depth-- == 0)) {
        if (record.type == BiffRecordType::kBof) {
            ++depth;
        } else if (depth == 0 && record.type == BiffRecordType::kMulRk) {
            // May count one too many, as the 6 bytes around the entries are included: 3 entries
            // make 24 bytes and count as 4.
            count += record.data.size() / kRkEntryBytes;
        } else if (depth == 0 && IsValueRecord(record.type)) {
            ++count;
        }
    }
    return count;
}

void BiffSheetParser::ReadRecord(const BiffRecord& record, BiffRecordReader& reader) {
    const ByteSpan data = record.data;
    if (record.type == BiffRecordType::kDimensions) {
        ReadDimensions(data);
        return;
    }
    if (record.type == BiffRecordType::kString) {
        // A String record with no formula waiting for it is ignored.
        if (m_pendingString) {
            ReadStringCell(*m_pendingString, data, 0, reader);
            m_pendingString.reset();
        }
        return;
    }
    // Covers the row and column read below, and keeps the subtraction of 6 in ReadMulRk from
    // wrapping.
    if (data.size() < kCellHeaderBytes) {
        return;
    }
    const Place place{Le16(&data[0]), Le16(&data[2])};
    switch (record.type) {
    case BiffRecordType::kRk:
        if (data.size() >= 10) {
            Add(place, DecodeRk(Le32(&data[6])));
        }
        break;
    case BiffRecordType::kMulRk:
        ReadMulRk(data);
        break;
    case BiffRecordType::kNumber:
        if (data.size() >= 14) {
            Add(place, Cell::FromReal(LeDouble(&data[6])));
        }
        break;
    case BiffRecordType::kBoolErr:
        ReadBoolErr(data);
        break;
    case BiffRecordType::kLabelSst:
        ReadLabelSst(data);
        break;
    case BiffRecordType::kLabel:
    case BiffRecordType::kRString:
        ReadStringCell(place, data, kCellHeaderBytes, reader);
        break;
    case BiffRecordType::kFormula:
        ReadFormula(data);
        break;
    default:
        break;
    }
}

void BiffSheetParser::ReadDimensions(ByteSpan data) {
    // Only the sheet's own first Dimensions record counts.
    if (m_haveDimensions || data.size() < 12) {
        return;
    }
    m_haveDimensions = true;
    // Claims are capped at the format's limits: 70000 rows count as 65536.
    m_claimedRows = std::min(Le32(&data[4]), kMaxRows);
    m_claimedColumns = std::min<std::uint32_t>(Le16(&data[10]), kMaxColumns);
}

void BiffSheetParser::ReadMulRk(ByteSpan data) {
    const std::uint32_t row = Le16(&data[0]);
    const std::uint32_t first = Le16(&data[2]);
    // The 6 bytes are the row, the first column and a trailing last column, which is not
    // consulted. With 18 bytes and first column 3, the entries at offsets 4 and 10 fill columns 3
    // and 4.
    const std::size_t count = (data.size() - 6) / kRkEntryBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &data[4 + i * kRkEntryBytes];
        Add({row, first + static_cast<std::uint32_t>(i)}, DecodeRk(Le32(entry + 2)));
    }
}

void BiffSheetParser::ReadBoolErr(ByteSpan data) {
    // An error value shows as an empty cell; a Boolean as 1 or 0.
    if (data.size() >= 8 && data[7] == 0) {
        Add({Le16(&data[0]), Le16(&data[2])}, Cell::FromInteger(data[6] != 0 ? 1 : 0));
    }
}

void BiffSheetParser::ReadLabelSst(ByteSpan data) {
    if (data.size() < 10) {
        return;
    }
    const std::uint32_t index = Le32(&data[6]);
    // An index past the table adds no cell.
    if (index < m_sharedStrings.size()) {
        Add({Le16(&data[0]), Le16(&data[2])}, m_sharedStrings[index]);
    }
}

void BiffSheetParser::ReadFormula(ByteSpan data) {
    if (data.size() < 14) {
        return;
    }
    const Place place{Le16(&data[0]), Le16(&data[2])};
    // A String record must not fill the cell of an earlier formula that never got its text.
    m_pendingString.reset();
    // The cached result: a double, or a tagged value when its last two bytes are 0xFFFF.
    if (data[12] != 0xFF || data[13] != 0xFF) {
        Add(place, Cell::FromReal(LeDouble(&data[6])));
        return;
    }
    switch (data[6]) {
    case 0: // a string, in the String record that follows
        m_pendingString = place;
        break;
    case 1: // a Boolean
        Add(place, Cell::FromInteger(data[8] != 0 ? 1 : 0));
        break;
    case 3: // an empty string
        Add(place, Cell::FromNarrowText(m_texts.CopyNarrow({})));
        break;
    default: // an error shows as an empty cell
        break;
    }
}

void BiffSheetParser::ReadStringCell(Place place, ByteSpan data, std::size_t skip,
                                     BiffRecordReader& reader) {
    // The cursor takes the CONTINUE records from Parse's own reader, so the main loop goes on
    // after them. Doing so invalidates data, which is why place comes as a copy.
    BiffRecordCursor cursor(data, reader);
    // A string cut short by the record's end keeps the characters that are there.
    if (cursor.Skip(skip)) {
        cursor.ReadString(m_text);
        Add(place, m_text.Store(m_texts));
    }
}

void BiffSheetParser::Add(Place place, const Cell& cell) {
    m_builder->Add(place.row, place.column, cell);
}

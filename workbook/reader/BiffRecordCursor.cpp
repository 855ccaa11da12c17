/*
 * Reads fields across record boundaries by moving a window, the current segment and an offset in
 * it, from a record to each CONTINUE record after it. Plain fields go through ReadBytes, which
 * crosses a boundary at any byte. Characters go through ReadCharacters, which must also take the
 * flag byte at the start of each continuation. What a failed read has consumed is not given back.
 */
#include "workbook/reader/BiffRecordCursor.h"

#include "workbook/reader/LittleEndian.h"
#include "workbook/reader/XlsTextBuilder.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kPhonetic = 0x04;
constexpr std::uint8_t kRichText = 0x08;
constexpr std::size_t kRunBytes = 4;

} // namespace

bool BiffRecordCursor::NextSegment() {
    BiffRecord record;
    // The old segment is given up here: its bytes are valid only until the reader reads on.
    if (m_continues == nullptr || !m_continues->NextContinue(record)) {
        return false;
    }
    m_segment = record.data;
    m_offset = 0;
    return true;
}

bool BiffRecordCursor::AtEnd() {
    // A loop, since a CONTINUE record may itself be empty.
    while (Left() == 0) {
        if (!NextSegment()) {
            return true;
        }
    }
    return false;
}

bool BiffRecordCursor::ReadBytes(std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        if (AtEnd()) {
            return false;
        }
        // A field may be split: with 1 byte left, a 4-byte value takes 1 here and 3 from the next
        // record.
        const std::size_t part = std::min(count, Left());
        if (out != nullptr) {
            out = std::copy_n(&m_segment[m_offset], part, out);
        }
        m_offset += part;
        count -= part;
    }
    return true;
}

bool BiffRecordCursor::Skip(std::size_t count) {
    return ReadBytes(nullptr, count);
}

bool BiffRecordCursor::ReadU8(std::uint8_t& value) {
    return ReadBytes(&value, 1);
}

bool BiffRecordCursor::ReadU16(std::uint16_t& value) {
    std::uint8_t bytes[2];
    const bool read = ReadBytes(bytes, sizeof bytes);
    value = read ? Le16(bytes) : 0;
    return read;
}

bool BiffRecordCursor::ReadU32(std::uint32_t& value) {
    std::uint8_t bytes[4];
    const bool read = ReadBytes(bytes, sizeof bytes);
    value = read ? Le32(bytes) : 0;
    return read;
}

bool BiffRecordCursor::ReadCharacters(std::uint32_t count, bool wide, XlsTextBuilder& text) {
    while (count > 0) {
        const std::size_t unit = wide ? 2 : 1;
        // Reached only while characters are still due, so a string that ends exactly with its
        // record takes no flag byte from the next one.
        if (Left() < unit) {
            // The characters go on in the next record, after a flag byte of their own.
            std::uint8_t flags = 0;
            if (!NextSegment() || !ReadU8(flags)) {
                return false;
            }
            wide = (flags & kHighByte) != 0;
            continue;
        }
        // Of 10 wide characters with 8 bytes left, 4 are taken here and 6 after the next flag
        // byte, perhaps as 8-bit ones.
        const std::size_t part = std::min<std::size_t>(count, Left() / unit);
        const std::uint8_t* bytes = &m_segment[m_offset];
        if (wide) {
            text.AppendWide(bytes, part);
        } else {
            text.AppendNarrow(bytes, part);
        }
        m_offset += part * unit;
        count -= static_cast<std::uint32_t>(part);
    }
    return true;
}

bool BiffRecordCursor::ReadString(XlsTextBuilder& text) {
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    std::uint16_t runs = 0;
    std::uint32_t phoneticBytes = 0;
    text.Clear();
    // The order of the conditions is the order of the fields: both sizes stand before the
    // characters, the blocks they measure after them.
    if (!ReadU16(count) || !ReadU8(flags) || ((flags & kRichText) && !ReadU16(runs)) ||
        ((flags & kPhonetic) && !ReadU32(phoneticBytes))) {
        return false;
    }
    return ReadCharacters(count, (flags & kHighByte) != 0, text) &&
           Skip(std::size_t{runs} * kRunBytes) && Skip(phoneticBytes);
}

bool BiffRecordCursor::ReadShortString(XlsTextBuilder& text) {
    std::uint8_t count = 0;
    std::uint8_t flags = 0;
    text.Clear();
    return ReadU8(count) && ReadU8(flags) && ReadCharacters(count, (flags & kHighByte) != 0, text);
}

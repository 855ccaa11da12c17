#pragma once

#include "workbook/reader/BiffRecordReader.h"

#include <cstddef>
#include <cstdint>

class XlsTextBuilder;

// Reads the fields of one record and its CONTINUE records as one sequence of bytes, except
// that string characters carried over into a CONTINUE record are preceded there by a fresh
// flag byte telling whether they are 8-bit or UTF-16. The CONTINUE records are taken from the
// reader as the fields reach them.
class BiffRecordCursor {
public:
    // A record that is read alone.
    explicit BiffRecordCursor(ByteSpan data) : m_segment(data) {}
    // A record that reader has just handed out, with the CONTINUE records that follow it.
    BiffRecordCursor(ByteSpan data, BiffRecordReader& reader)
        : m_segment(data), m_continues(&reader) {}

    bool AtEnd();
    bool Skip(std::size_t count);
    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    bool ReadU32(std::uint32_t& value);

    // A string with a 16-bit character count, its flags, and the formatting runs and phonetic
    // block that the flags announce (both skipped). False when the data ends first; text then
    // holds the characters that were present.
    bool ReadString(XlsTextBuilder& text);
    // A sheet name: an 8-bit character count, the flags and the characters.
    bool ReadShortString(XlsTextBuilder& text);

private:
    bool ReadBytes(std::uint8_t* out, std::size_t count);
    bool ReadCharacters(std::uint32_t count, bool wide, XlsTextBuilder& text);
    std::size_t Left() const { return m_segment.size() - m_offset; }
    bool NextSegment();

    ByteSpan m_segment;
    std::size_t m_offset = 0;
    BiffRecordReader* m_continues = nullptr;
};

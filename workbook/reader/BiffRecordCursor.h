#pragma once

#include "workbook/reader/BiffRecordReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

class XlsTextBuilder;

// Reads the fields of one record and its CONTINUE records as one sequence of bytes, except
// that string characters carried over into a CONTINUE record are preceded there by a fresh
// flag byte telling whether they are 8-bit or UTF-16.
class BiffRecordCursor {
public:
    explicit BiffRecordCursor(std::span<const ByteSpan> segments) : m_segments(segments) {}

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
    std::size_t Left() const { return m_segments[m_segment].size() - m_offset; }
    bool NextSegment();

    std::span<const ByteSpan> m_segments;
    std::size_t m_segment = 0;
    std::size_t m_offset = 0;
};

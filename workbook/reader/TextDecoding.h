#pragma once

#include "workbook/reader/WideBuffer.h"

#include <string>
#include <string_view>

class ByteSource;
class TextArena;

// Decodes the UTF-8 sequence that begins at at (a lead byte of 0x80 or more) into one or two
// UTF-16 units at out: the number of its bytes, 0 when it is not valid UTF-8 (an overlong
// form, a surrogate, a stray continuation byte), -1 when end cuts it.
inline int DecodeUtf8Sequence(const char* at, const char* end, char16_t* out);
// Appends UTF-8 text as UTF-16 to out (a std::u16string or a WideBuffer); false, with out
// holding what came before the fault, when the bytes are not valid UTF-8 (an overlong form, a
// surrogate, a cut sequence).
template <typename Text> bool AppendUtf8AsUtf16(Text& out, std::string_view utf8);
// UTF-8 text as UTF-16 copied into texts, up to its first fault when it is not valid UTF-8.
std::u16string_view CopyUtf8AsWide(TextArena& texts, std::string_view utf8);

enum class TextFileDecoding { Decoded, NotText, Unreadable };

// Decodes a text file's bytes: UTF-8 or UTF-16 (little- or big-endian) when a byte order mark
// says so, else UTF-8 when the bytes are valid UTF-8, else GB18030. The mark is dropped.
// NotText when the bytes fit none of these, Unreadable (errno tells why) when the source
// cannot give them. The bytes are read a block at a time, so that only the decoded text is
// ever held whole.
TextFileDecoding DecodeTextFile(const ByteSource& source, WideBuffer& out);

// The length of the sequence a lead byte begins and the smallest code point it may encode;
// 0 for a byte that cannot lead.
inline int Utf8SequenceLength(unsigned char lead, char32_t& minimum) {
    if (lead < 0x80) {
        minimum = 0;
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        minimum = 0x80;
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        minimum = 0x800;
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        minimum = 0x10000;
        return 4;
    }
    return 0;
}

inline int DecodeUtf8Sequence(const char* at, const char* end, char16_t* out) {
    // Two- and three-byte sequences, nearly all that text holds, are taken apart straight.
    const auto lead = static_cast<unsigned char>(*at);
    if (lead >= 0xC2 && lead < 0xF0 && end - at >= 3) {
        const auto second = static_cast<unsigned char>(at[1]);
        const auto third = static_cast<unsigned char>(at[2]);
        if (lead < 0xE0 && (second & 0xC0) == 0x80) {
            out[0] = static_cast<char16_t>((lead & 0x1F) << 6 | (second & 0x3F));
            return 2;
        }
        const char32_t code =
            char32_t(lead & 0x0F) << 12 | char32_t(second & 0x3F) << 6 | char32_t(third & 0x3F);
        if (lead >= 0xE0 && (second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && code >= 0x800 &&
            (code < 0xD800 || code > 0xDFFF)) {
            out[0] = static_cast<char16_t>(code);
            return 3;
        }
    }
    char32_t minimum = 0;
    const int length = Utf8SequenceLength(static_cast<unsigned char>(*at), minimum);
    if (length == 0) {
        return 0;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (at + k == end) {
            return -1;
        }
        const auto next = static_cast<unsigned char>(at[k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out[0] = static_cast<char16_t>(0xD800 + (code >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    return length;
}

template <typename Text> bool AppendUtf8AsUtf16(Text& out, std::string_view utf8) {
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data(); at != end;) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            out.push_back(static_cast<unsigned char>(*at++));
            continue;
        }
        char16_t units[2];
        const int length = DecodeUtf8Sequence(at, end, units);
        if (length <= 0) {
            return false;
        }
        out.insert(out.end(), units, units + (length == 4 ? 2 : 1));
        at += length;
    }
    return true;
}

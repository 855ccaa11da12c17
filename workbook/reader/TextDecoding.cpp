#include "workbook/reader/TextDecoding.h"

#include "workbook/reader/TextArena.h"

#include <iconv.h>

namespace {

void AppendCodePoint(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// The length of the sequence a lead byte begins and the smallest code point it may encode;
// 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead, char32_t& minimum) {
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

bool AppendUtf16(std::u16string& out, std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return false;
    }
    out.reserve(out.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return true;
}

bool AppendGb18030(std::u16string& out, std::string_view bytes) {
    iconv_t converter = ::iconv_open("UTF-16LE", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // Every GB18030 character takes at least as many bytes as its UTF-16 form takes units.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* target = reinterpret_cast<char*>(out.data() + start);
    std::size_t targetLeft = bytes.size() * sizeof(char16_t);
    const bool whole =
        ::iconv(converter, &in, &inLeft, &target, &targetLeft) != static_cast<std::size_t>(-1) &&
        inLeft == 0;
    ::iconv_close(converter);
    out.resize(start + (bytes.size() * sizeof(char16_t) - targetLeft) / sizeof(char16_t));
    return whole;
}

} // namespace

bool AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t minimum = 0;
        const int length = SequenceLength(static_cast<unsigned char>(utf8[i]), minimum);
        if (length == 0 || utf8.size() - i < static_cast<std::size_t>(length)) {
            return false;
        }
        char32_t code = length == 1 ? static_cast<unsigned char>(utf8[i])
                                    : static_cast<unsigned char>(utf8[i]) & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        AppendCodePoint(out, code);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::u16string_view CopyUtf8AsWide(TextArena& texts, std::string_view utf8) {
    std::u16string wide;
    AppendUtf8AsUtf16(wide, utf8);
    return texts.CopyWide(wide);
}

bool DecodeTextFile(std::string_view bytes, std::u16string& out) {
    out.clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return AppendUtf8AsUtf16(out, bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return AppendUtf16(out, bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return AppendUtf16(out, bytes.substr(2), true);
    }
    out.reserve(bytes.size());
    if (AppendUtf8AsUtf16(out, bytes)) {
        return true;
    }
    out.clear();
    return AppendGb18030(out, bytes);
}

#include "workbook/reader/TextDecoding.h"

#include "workbook/reader/ByteSource.h"
#include "workbook/reader/TextArena.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

namespace {

// How much of a file is read at a time.
constexpr std::size_t kBlockBytes = 1u << 20;
// What a block decoder returns for bytes that are not of its encoding.
constexpr std::size_t kFault = std::size_t(-1);

// Feeds the source's bytes from offset on to decode, a block at a time. decode(bytes, last)
// returns how many of bytes it decoded, or kFault; bytes it left (a sequence cut by the end of
// a block) begin the next block, and the last block must be decoded whole.
template <typename Decode>
TextFileDecoding DecodeBlocks(const ByteSource& source, std::uint64_t offset, Decode decode) {
    std::string block;
    for (;;) {
        const std::size_t carried = block.size();
        const auto take =
            static_cast<std::size_t>(std::min<std::uint64_t>(source.Size() - offset, kBlockBytes));
        block.resize(carried + take);
        if (take > 0 && !source.Read(offset, take, block.data() + carried)) {
            return TextFileDecoding::Unreadable;
        }
        offset += take;
        const bool last = offset == source.Size();
        const std::size_t used = decode(std::string_view(block), last);
        if (used == kFault || (last && used != block.size())) {
            return TextFileDecoding::NotText;
        }
        if (last) {
            return TextFileDecoding::Decoded;
        }
        block.erase(0, used);
    }
}

// The length of bytes up to a sequence that the end of the block cuts, if any.
std::size_t WholeUtf8Sequences(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead lies further back
        }
        char32_t minimum = 0;
        const int length = Utf8SequenceLength(byte, minimum);
        return std::size_t(length) > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

TextFileDecoding DecodeUtf8(const ByteSource& source, std::uint64_t offset, WideBuffer& out) {
    return DecodeBlocks(source, offset, [&](std::string_view bytes, bool last) {
        const std::size_t whole = last ? bytes.size() : WholeUtf8Sequences(bytes);
        return AppendUtf8AsUtf16(out, bytes.substr(0, whole)) ? whole : kFault;
    });
}

TextFileDecoding DecodeUtf16(const ByteSource& source, bool bigEndian, WideBuffer& out) {
    return DecodeBlocks(source, 2, [&](std::string_view bytes, bool) {
        const std::size_t whole = bytes.size() & ~std::size_t(1);
        for (std::size_t i = 0; i < whole; i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            out.push_back(
                static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
        }
        return whole;
    });
}

// Decodes as much of bytes as iconv can: up to a fault, or to a sequence cut by their end.
std::size_t AppendGb18030(iconv_t converter, WideBuffer& out, std::string_view bytes) {
    // Every GB18030 character takes at least as many bytes as its UTF-16 form takes units.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* target = reinterpret_cast<char*>(out.data() + start);
    std::size_t targetLeft = bytes.size() * sizeof(char16_t);
    const bool stopped =
        ::iconv(converter, &in, &inLeft, &target, &targetLeft) == static_cast<std::size_t>(-1);
    const bool cut = stopped && errno == EINVAL;
    out.resize(start + (bytes.size() * sizeof(char16_t) - targetLeft) / sizeof(char16_t));
    return stopped && !cut ? kFault : bytes.size() - inLeft;
}

TextFileDecoding DecodeGb18030(const ByteSource& source, WideBuffer& out) {
    iconv_t converter = ::iconv_open("UTF-16LE", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return TextFileDecoding::NotText;
    }
    const TextFileDecoding decoding = DecodeBlocks(source, 0, [&](std::string_view bytes, bool) {
        return AppendGb18030(converter, out, bytes);
    });
    ::iconv_close(converter);
    return decoding;
}

// Which byte order mark the source begins with, as the number of its bytes and, for UTF-16,
// its byte order; no mark is 0 bytes.
struct ByteOrderMark {
    int bytes = 0;
    bool utf16 = false;
    bool bigEndian = false;
};

bool ReadByteOrderMark(const ByteSource& source, ByteOrderMark& mark) {
    char head[3] = {};
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), 3));
    if (!source.Read(0, size, head)) {
        return false;
    }
    const std::string_view bytes(head, size);
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        mark = {3, false, false};
    } else if (bytes.starts_with("\xFF\xFE")) {
        mark = {2, true, false};
    } else if (bytes.starts_with("\xFE\xFF")) {
        mark = {2, true, true};
    }
    return true;
}

} // namespace

std::u16string_view CopyUtf8AsWide(TextArena& texts, std::string_view utf8) {
    std::u16string wide;
    AppendUtf8AsUtf16(wide, utf8);
    return texts.CopyWide(wide);
}

TextFileDecoding DecodeTextFile(const ByteSource& source, WideBuffer& out) {
    out.clear();
    ByteOrderMark mark;
    if (!ReadByteOrderMark(source, mark)) {
        return TextFileDecoding::Unreadable;
    }
    // No encoding here gives more UTF-16 units than it has bytes.
    out.reserve(static_cast<std::size_t>(source.Size() / (mark.utf16 ? 2 : 1)));
    if (mark.utf16) {
        return DecodeUtf16(source, mark.bigEndian, out);
    }
    const TextFileDecoding utf8 = DecodeUtf8(source, std::uint64_t(mark.bytes), out);
    if (utf8 != TextFileDecoding::NotText || mark.bytes > 0) {
        return utf8;
    }
    out.clear();
    return DecodeGb18030(source, out);
}

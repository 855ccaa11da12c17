#include "workbook/reader/CellText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Each byte becomes the UTF-16 unit of the same value, whatever the code page.
void AppendWidened(std::u16string& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(static_cast<unsigned char>(text[i]));
    }
}

// Writes the decimal digits of value so that they end at end; returns where they begin.
char16_t* PutDigits(char16_t* end, std::uint64_t value) {
    do {
        *--end = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    return end;
}

// "%.6f" where the digits can be worked out in integers, as printf rounds: the exact binary
// value to the nearest millionth, a tie to the even one. A double is mantissa * 2^-shift; its
// millionths are mantissa * 10^6 * 2^-shift, which fits 128 bits. False for magnitudes of 2^63
// and more, infinities and NaN.
bool PutFixed(double value, std::uint64_t& whole, std::uint32_t& millionths) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
        return false;
    }
    mantissa |= exponent != 0 ? std::uint64_t{1} << 52 : 0;
    const int shift = 1075 - std::max(exponent, 1);
    if (shift <= 0) {
        if (shift < -10) {
            return false;
        }
        whole = mantissa << -shift;
        millionths = 0;
        return true;
    }
    // mantissa * 10^6 is below 2^73, so from a shift of 75 on it is below half a millionth.
    unsigned __int128 scaled = 0;
    if (shift < 75) {
        const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * 1000000u;
        scaled = product >> shift;
        const unsigned __int128 rest = product - (scaled << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        scaled += rest > half || (rest == half && (scaled & 1) != 0) ? 1 : 0;
    }
    whole = static_cast<std::uint64_t>(scaled / 1000000u);
    millionths = static_cast<std::uint32_t>(scaled % 1000000u);
    return true;
}

// "%.6f" with the decimal separator of numbers in place of the full stop (printf groups no
// digits there), as printf gives it in the C locale.
void AppendReal(std::u16string& out, double value, const NumberFormat& numbers) {
    std::uint64_t whole = 0;
    std::uint32_t millionths = 0;
    if (!PutFixed(value, whole, millionths)) {
        // Large enough for the largest double: 309 digits before the separator.
        char buffer[400];
        const char* const end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
        for (const char* c = buffer; c != end; ++c) {
            if (*c == '.') {
                out.append(numbers.decimalPoint);
            } else {
                out.push_back(char16_t(*c));
            }
        }
        return;
    }
    char16_t digits[24];
    char16_t* const end = digits + std::size(digits);
    char16_t* begin = PutDigits(end, whole);
    if (std::signbit(value)) {
        *--begin = u'-';
    }
    out.append(begin, end);
    out.append(numbers.decimalPoint);
    begin = PutDigits(end, millionths + 1000000u); // the leading 1 keeps the zeros before it
    out.append(begin + 1, end);
}

void AppendInteger(std::u16string& out, std::int32_t value) {
    char16_t digits[12];
    char16_t* const end = digits + std::size(digits);
    char16_t* begin =
        PutDigits(end, value < 0 ? 0u - std::uint64_t(std::int64_t(value)) : std::uint64_t(value));
    if (value < 0) {
        *--begin = u'-';
    }
    out.append(begin, end);
}

} // namespace

void AppendCellText(std::u16string& out, const Cell& cell, const NumberFormat& numbers) {
    switch (cell.Kind()) {
    case CellKind::Empty:
        out.append(u"          ");
        return;
    case CellKind::Integer:
        AppendInteger(out, cell.AsInteger());
        return;
    case CellKind::Real:
        AppendReal(out, cell.AsReal(), numbers);
        return;
    case CellKind::NarrowText:
        AppendWidened(out, cell.AsNarrowText(), cell.TextLength());
        return;
    case CellKind::WideText:
        out.append(cell.AsWideText(), cell.TextLength());
        return;
    }
}

std::u16string CellText(const Cell& cell, const NumberFormat& numbers) {
    std::u16string text;
    AppendCellText(text, cell, numbers);
    return text;
}

std::u16string SheetTitle(const Sheet& sheet) {
    if (const char16_t* wide = sheet.WideName()) {
        return wide;
    }
    std::u16string title;
    if (const char* narrow = sheet.NarrowName()) {
        AppendWidened(title, narrow, std::char_traits<char>::length(narrow));
    }
    return title;
}

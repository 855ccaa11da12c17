/*
 * Reads take names in place, whichever width the sheet stores. Hash, operator== and IsTakeName go
 * through operator[], which widens 8-bit units to UTF-16, so a narrow and a wide copy of a name
 * count as one. Only Text makes a string of its own.
 */
#include "recording/TakeNameUnits.h"

#include "workbook/reader/Cell.h"

#include <QChar>

TakeNameUnits TakeNameUnits::OfText(const Cell& cell) {
    switch (cell.Kind()) {
    case CellKind::NarrowText:
        return TakeNameUnits(std::string_view(cell.AsNarrowText(), cell.TextLength()));
    case CellKind::WideText:
        return TakeNameUnits(std::u16string_view(cell.AsWideText(), cell.TextLength()));
    default:
        return {};
    }
}

QString TakeNameUnits::Text() const {
    // Latin-1 gives each byte the code of the same number, as operator[] does: 0xE9 becomes U+00E9
    // both ways.
    return m_wide ? QString::fromUtf16(static_cast<const char16_t*>(m_data), qsizetype(m_size))
                  : QString::fromLatin1(static_cast<const char*>(m_data), qsizetype(m_size));
}

// FNV-1a over the UTF-16 units.
std::uint64_t TakeNameUnits::Hash() const {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < m_size; ++i) {
        // Each step mixes in a whole unit, not a byte, and the product wraps modulo 2^64.
        hash = (hash ^ (*this)[i]) * 1099511628211ull;
    }
    return hash;
}

bool TakeNameUnits::operator==(const TakeNameUnits& other) const {
    if (m_size != other.m_size) {
        return false;
    }
    for (std::size_t i = 0; i < m_size; ++i) {
        if ((*this)[i] != other[i]) {
            return false;
        }
    }
    return true;
}

// The same rules as NoTakeNameReason, unit by unit: not blank, no lone half of a surrogate
// pair, no separator or NUL, not full stops only.
bool IsTakeName(const TakeNameUnits& text) {
    // Both flags start true, so an empty text skips the loop and is refused as blank.
    bool blank = true;
    bool dotsOnly = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        blank = blank && QChar::isSpace(unit);
        dotsOnly = dotsOnly && unit == u'.';
        if (unit == 0 || unit == u'\\' || unit == u'/' || unit == u':') {
            return false;
        }
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1])) {
                return false;
            }
            // Steps over the low half just checked, which the next pass would refuse as a lone
            // one.
            ++i;
            dotsOnly = false;
        } else if (QChar::isLowSurrogate(unit)) {
            return false;
        }
    }
    return !blank && !dotsOnly;
}

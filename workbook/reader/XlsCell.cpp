/*
 * Builds cells holding one kind of payload; for text they keep the caller's pointer, so the
 * characters must outlive the cell.
 */
#include "workbook/reader/XlsCell.h"

#include <algorithm>

XlsCell XlsCell::FromInteger(std::int32_t value) {
    XlsCell cell;
    cell.SetPayload(CellKind::Integer, value);
    return cell;
}

XlsCell XlsCell::FromReal(double value) {
    XlsCell cell;
    cell.SetPayload(CellKind::Real, value);
    return cell;
}

XlsCell XlsCell::FromNumber(double value) {
    // The range test comes first because casting an out-of-range double is undefined. 3.0 becomes
    // Integer 3 and 3.5 stays Real; NaN fails every comparison and stays Real too.
    if (value >= INT32_MIN && value <= INT32_MAX && value == static_cast<std::int32_t>(value)) {
        return FromInteger(static_cast<std::int32_t>(value));
    }
    return FromReal(value);
}

XlsCell XlsCell::FromNarrowText(std::string_view text) {
    XlsCell cell;
    cell.SetPayload(CellKind::NarrowText, text.data());
    cell.m_textLength =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxTextLength));
    return cell;
}

XlsCell XlsCell::FromWideText(std::u16string_view text) {
    XlsCell cell;
    cell.SetPayload(CellKind::WideText, text.data());
    cell.m_textLength =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxTextLength));
    return cell;
}

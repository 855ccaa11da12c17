/*
 * Builds cells by storing a kind with its payload; text cells keep the caller's pointer, so those
 * characters must outlive the cell.
 */
#include "workbook/reader/Cell.h"

#include <algorithm>

Cell Cell::FromInteger(std::int32_t value) {
    Cell cell;
    cell.SetPayload(CellKind::Integer, value);
    return cell;
}

Cell Cell::FromReal(double value) {
    Cell cell;
    cell.SetPayload(CellKind::Real, value);
    return cell;
}

Cell Cell::FromNumber(double value) {
    // The range test comes first because casting an out-of-range double is undefined; NaN fails it
    // and stays Real. 2.0 becomes Integer 2, 2.5 stays Real.
    if (value >= INT32_MIN && value <= INT32_MAX && value == static_cast<std::int32_t>(value)) {
        return FromInteger(static_cast<std::int32_t>(value));
    }
    return FromReal(value);
}

template <typename Char> Cell Cell::FromText(CellKind kind, std::basic_string_view<Char> text) {
    Cell cell;
    cell.SetPayload(kind, text.data());
    cell.m_textLength =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxTextLength));
    return cell;
}

Cell Cell::FromNarrowText(std::string_view text) {
    return FromText(CellKind::NarrowText, text);
}

Cell Cell::FromWideText(std::u16string_view text) {
    return FromText(CellKind::WideText, text);
}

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

#include "workbook/reader/XlsCell.h"

XlsCell XlsCell::FromInteger(std::int32_t value) {
    XlsCell cell;
    cell.m_kind = CellKind::Integer;
    cell.m_integer = value;
    return cell;
}

XlsCell XlsCell::FromReal(double value) {
    XlsCell cell;
    cell.m_kind = CellKind::Real;
    cell.m_real = value;
    return cell;
}

XlsCell XlsCell::FromNarrowText(std::string_view text) {
    XlsCell cell;
    cell.m_kind = CellKind::NarrowText;
    cell.m_narrow = text.data();
    cell.m_textLength = static_cast<std::uint32_t>(text.size());
    return cell;
}

XlsCell XlsCell::FromWideText(std::u16string_view text) {
    XlsCell cell;
    cell.m_kind = CellKind::WideText;
    cell.m_wide = text.data();
    cell.m_textLength = static_cast<std::uint32_t>(text.size());
    return cell;
}

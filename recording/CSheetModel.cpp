#include "recording/CSheetModel.h"

#include "workbook/TypedWorkbook.h"
#include "workbook/reader/CellText.h"

#include <algorithm>
#include <string>

namespace {

constexpr qsizetype kMostShownUnits = 4096;

} // namespace

CSheetModel::CSheetModel(QObject* parent)
    : QAbstractTableModel(parent), m_sheet(std::make_shared<const Sheet>()) {}

CSheetModel::~CSheetModel() = default;

void CSheetModel::Show(std::shared_ptr<const Sheet> sheet) {
    beginResetModel();
    m_typed.reset();
    m_sheet = sheet ? std::move(sheet) : std::make_shared<const Sheet>();
    endResetModel();
}

void CSheetModel::BeginFill(int rows, int columns) {
    beginResetModel();
    m_bFilling = true;
    m_typed = std::make_shared<TypedWorkbook>(std::uint32_t(std::max(rows, 0)),
                                              std::uint32_t(std::max(columns, 0)));
    m_sheet = std::shared_ptr<const Sheet>(m_typed, m_typed->SheetAt(0));
}

void CSheetModel::EndFill() {
    m_typed->Order();
    m_bFilling = false;
    endResetModel();
}

void CSheetModel::SetCellText(int row, int column, QStringView text) {
    if (!m_typed || row < 0 || column < 0) {
        return;
    }
    m_typed->SetText(std::uint32_t(row), std::uint32_t(column),
                     std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         std::size_t(text.size())));
    if (!m_bFilling && Contains(row, column)) {
        m_typed->Order();
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

QString CSheetModel::CellText(int row, int column) const {
    if (!Contains(row, column)) {
        return QString();
    }
    std::u16string text;
    AppendCellText(text, m_sheet->CellAt(std::uint32_t(row), std::uint32_t(column)), m_numbers);
    return QString::fromStdU16String(text);
}

int CSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sheet->RowCount());
}

int CSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sheet->ColumnCount());
}

QVariant CSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        // A cell shows no more of its text than a row of the list can hold; laying out all of
        // a text of millions of characters to cut it off would cost a gigabyte.
        return CellText(index.row(), index.column()).left(kMostShownUnits);
    }
    if (role == Qt::ToolTipRole && HasText(index.row(), index.column())) {
        // The whole text of a cell that the column cuts off; as rich text, so that a long
        // prompt wraps, with the cell's characters escaped and its white space kept.
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
            .arg(CellText(index.row(), index.column()).toHtmlEscaped());
    }
    return QVariant();
}

bool CSheetModel::Contains(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

bool CSheetModel::HasText(int row, int column) const {
    return Contains(row, column) &&
           m_sheet->CellAt(std::uint32_t(row), std::uint32_t(column)).Kind() != CellKind::Empty;
}

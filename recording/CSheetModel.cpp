#include "recording/CSheetModel.h"

#include <bit>

namespace {

// A cell's entry is its length in one unit (below 0x8000) or two (high bit set), then its text.
constexpr char16_t kLongLength = 0x8000;

size_t HeaderUnits(size_t length) {
    return length < kLongLength ? 1 : 2;
}

size_t EntryLength(const char16_t* entry) {
    if ((entry[0] & kLongLength) == 0) {
        return entry[0];
    }
    return (size_t(entry[0] & ~kLongLength) << 16) | entry[1];
}

size_t EntryUnits(const char16_t* entry) {
    const size_t length = EntryLength(entry);
    return HeaderUnits(length) + length;
}

} // namespace

CSheetModel::CSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void CSheetModel::BeginFill(int rows, int columns) {
    beginResetModel();
    m_bFilling = true;
    m_nRows = std::max(rows, 0);
    m_nColumns = std::max(columns, 0);
    m_nWordsPerRow = (m_nColumns + 63) / 64;
    m_nGrowingRow = -1;
    m_hasText.clear();
    m_hasText.shrink_to_fit();
    m_hasText.resize(m_nRows);
    m_rowTexts.clear();
    m_rowTexts.shrink_to_fit();
    m_rowTexts.resize(m_nRows);
}

void CSheetModel::EndFill() {
    CompactRow(m_nGrowingRow);
    m_nGrowingRow = -1;
    m_bFilling = false;
    endResetModel();
}

void CSheetModel::SetCellText(int row, int column, QStringView text) {
    if (!Contains(row, column)) {
        return;
    }
    if (row != m_nGrowingRow) {
        CompactRow(m_nGrowingRow);
        m_nGrowingRow = row;
    }
    if (HasText(row, column)) {
        EraseEntry(row, column);
    }
    if (text != kEmptyCellText) {
        InsertEntry(row, column, text);
    }
    if (!m_bFilling) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

QString CSheetModel::CellText(int row, int column) const {
    if (!Contains(row, column)) {
        return QString();
    }
    if (!HasText(row, column)) {
        return kEmptyCellText.toString();
    }
    const char16_t* entry = m_rowTexts[row].data() + EntryOffset(row, column);
    const size_t length = EntryLength(entry);
    return QStringView(entry + HeaderUnits(length), qsizetype(length)).toString();
}

int CSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int CSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nColumns;
}

QVariant CSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return CellText(index.row(), index.column());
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
    return row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns;
}

bool CSheetModel::HasText(int row, int column) const {
    const std::vector<uint64_t>& words = m_hasText[row];
    return !words.empty() && (words[column / 64] >> (column % 64)) & 1;
}

bool CSheetModel::HasTextAfter(int row, int column) const {
    const std::vector<uint64_t>& words = m_hasText[row];
    if (words.empty()) {
        return false;
    }
    const int first = column / 64;
    const int shift = column % 64 + 1;
    if (shift < 64 && (words[first] >> shift) != 0) {
        return true;
    }
    for (int i = first + 1; i < m_nWordsPerRow; ++i) {
        if (words[i] != 0) {
            return true;
        }
    }
    return false;
}

void CSheetModel::SetHasText(int row, int column, bool has) {
    std::vector<uint64_t>& words = m_hasText[row];
    if (words.empty()) {
        if (!has) {
            return;
        }
        words.assign(size_t(m_nWordsPerRow), 0);
    }
    uint64_t& word = words[column / 64];
    const uint64_t bit = uint64_t(1) << (column % 64);
    word = has ? word | bit : word & ~bit;
}

// Where the entry of (row, column) starts, or would start: after the entries of the columns
// before it that have a text.
size_t CSheetModel::EntryOffset(int row, int column) const {
    const std::vector<uint64_t>& words = m_hasText[row];
    if (words.empty()) {
        return 0;
    }
    int before = 0;
    for (int i = 0; i < column / 64; ++i) {
        before += std::popcount(words[i]);
    }
    const uint64_t below = (uint64_t(1) << (column % 64)) - 1;
    before += std::popcount(words[column / 64] & below);
    const char16_t* texts = m_rowTexts[row].data();
    size_t offset = 0;
    for (int i = 0; i < before; ++i) {
        offset += EntryUnits(texts + offset);
    }
    return offset;
}

void CSheetModel::EraseEntry(int row, int column) {
    std::vector<char16_t>& texts = m_rowTexts[row];
    const auto entry = texts.begin() + EntryOffset(row, column);
    texts.erase(entry, entry + EntryUnits(&*entry));
    SetHasText(row, column, false);
}

void CSheetModel::InsertEntry(int row, int column, QStringView text) {
    std::vector<char16_t>& texts = m_rowTexts[row];
    // Filling goes row by row in column order, so most cells append to their row.
    const size_t offset = HasTextAfter(row, column) ? EntryOffset(row, column) : texts.size();
    const size_t length = std::min<size_t>(text.size(), 0x7fffffff);
    char16_t header[2] = {char16_t(length), 0};
    if (length >= kLongLength) {
        header[0] = char16_t(kLongLength | (length >> 16));
        header[1] = char16_t(length & 0xffff);
    }
    const size_t headerUnits = HeaderUnits(length);
    texts.insert(texts.begin() + offset, header, header + headerUnits);
    texts.insert(texts.begin() + offset + headerUnits, text.utf16(), text.utf16() + length);
    SetHasText(row, column, true);
}

// Gives back the spare capacity that appending left in a row's array.
void CSheetModel::CompactRow(int row) {
    if (row >= 0 && row < m_nRows) {
        m_rowTexts[row].shrink_to_fit();
    }
}

#pragma once

#include <QAbstractTableModel>
#include <QStringView>
#include <cstdint>
#include <vector>

// The cells of one worksheet as a table model. A sheet can hold 1048576 x 16384 cells, so there
// is no object per cell: each row keeps the texts of its cells packed in one array, in column
// order, with a bit per column telling which cells have a text; a row without texts keeps
// neither. A cell without a text reads as ten spaces, the text the list shows for an empty
// worksheet cell, and takes no storage, so a sheet costs what its texts hold plus a little per
// row, whatever its size.
//
// Filling: BeginFill(rows, columns), SetCellText for the cells that have a text, EndFill().
// Views see one model reset for the whole fill, so filling causes no selection changes.
class CSheetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr QStringView kEmptyCellText = u"          ";

    explicit CSheetModel(QObject* parent = nullptr);

    // Drops every text and gives the sheet its size; every cell then reads as ten spaces.
    void BeginFill(int rows, int columns);
    // Sets one cell's text; ten spaces clear the cell. Outside a fill, views are told of the
    // change. Cells outside the sheet are ignored.
    void SetCellText(int row, int column, QStringView text);
    void EndFill();

    // The text of a cell; an empty string for a cell outside the sheet.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool Contains(int row, int column) const;
    bool HasText(int row, int column) const;
    bool HasTextAfter(int row, int column) const;
    void SetHasText(int row, int column, bool has);
    size_t EntryOffset(int row, int column) const;
    void EraseEntry(int row, int column);
    void InsertEntry(int row, int column, QStringView text);
    void CompactRow(int row);

    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nWordsPerRow = 0;
    int m_nGrowingRow = -1;                        // the row whose array may hold spare capacity
    std::vector<std::vector<uint64_t>> m_hasText;  // per row: a bit per column, or none at all
    std::vector<std::vector<char16_t>> m_rowTexts; // per row: [length][text] per cell with a text
    bool m_bFilling = false;
};

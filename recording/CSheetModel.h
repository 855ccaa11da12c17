#pragma once

#include "workbook/reader/NumberFormat.h"
#include "workbook/reader/Sheet.h"

#include <QAbstractTableModel>
#include <QStringView>

#include <memory>
#include <utility>

class TypedWorkbook;

// The cells of one worksheet as a table model. It shows the reader's sheet itself: the cells
// and texts that the reader made, shared with the workbook they were read from and never
// copied, so a text that many cells show is held once. A sheet can hold 1048576 x 16384
// cells; it stores the cells that hold a value only, and a cell without one reads as ten
// spaces, the text the list shows for an empty worksheet cell, without being stored. Rows and
// columns that hold no value cost nothing.
//
// A list can also be filled with texts: BeginFill(rows, columns), SetCellText for the cells
// that have a text, EndFill(). Views see one model reset for a Show or a whole fill, so
// neither causes selection changes.
class CSheetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr QStringView kEmptyCellText = u"          ";

    explicit CSheetModel(QObject* parent = nullptr);
    ~CSheetModel() override;

    // Shows sheet, which keeps the workbook that holds its cells alive while shown.
    void Show(std::shared_ptr<const Sheet> sheet);

    // Drops every text and gives the sheet its size; every cell then reads as ten spaces.
    void BeginFill(int rows, int columns);
    // Sets one cell's text of a sheet filled with texts; ten spaces clear the cell. Outside a
    // fill, views are told of the change. Cells outside the sheet, and the cells of a sheet
    // shown from a workbook, are left as they are.
    void SetCellText(int row, int column, QStringView text);
    void EndFill();

    // How real numbers are written in the cells' texts: the session's, a full stop until set.
    void SetNumberFormat(NumberFormat numbers) { m_numbers = std::move(numbers); }
    const NumberFormat& Numbers() const { return m_numbers; }
    // The text of a cell; an empty string for a cell outside the sheet.
    QString CellText(int row, int column) const;
    // Whether the cell holds a value: an empty one reads as ten spaces.
    bool HasText(int row, int column) const;
    // The sheet shown, for reading on another thread: the cells of a sheet shown from a
    // workbook never change (those of a fill change only by SetCellText).
    std::shared_ptr<const Sheet> SharedSheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool Contains(int row, int column) const;

    std::shared_ptr<const Sheet> m_sheet;   // never null
    std::shared_ptr<TypedWorkbook> m_typed; // the workbook of a fill with texts, else null
    bool m_bFilling = false;
    NumberFormat m_numbers;
};

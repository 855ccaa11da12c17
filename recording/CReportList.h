#pragma once

#include "recording/CSheetModel.h"

#include <QStandardItemModel>
#include <QTableView>

class CItemChangeReporter;

// A report-style list: one row per worksheet row, one column per worksheet column, over a
// CSheetModel. It reports what the user does to it as a list control does:
//  - itemChanging/itemChanged once for every row whose selection or focus changed, rows that
//    lose the selection before the row that gains it, and all of them after the input event
//    that caused them has been handled by the view (for a left press, after its release);
//    itemChanged tells the row that holds the focus afterwards from the others;
//  - rowClicked after the selection change of a left click, with the clicked row or -1 when
//    the click hit no row, and of Space, which clicks the row that holds the focus;
//  - returnPressed when Enter reaches the list's own key handling.
class CReportList : public QTableView {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 150;

    explicit CReportList(QWidget* parent = nullptr);

    // The cells, and the API that fills them.
    CSheetModel& Cells() { return m_cells; }
    const CSheetModel& Cells() const { return m_cells; }
    // A cell's text: ten spaces for an empty cell, an empty string outside the sheet.
    QString GetItemText(int row, int column) const { return m_cells.CellText(row, column); }

    // Grid lines, whole-row selection of several rows, no headers, the given font, every
    // column 150 pixels wide and rows as high as the font needs.
    void ApplyListStyle(const QFont& font);
    // Column 0, the prompt, is kColumnWidth plus pixels wide, also after the list is filled
    // anew; the list gives it the width it gains over its designed size.
    void SetPromptColumnGain(int pixels);

    // A list hidden by hide() or setVisible(false) lays out no rows (see FollowRows); shown
    // again, it lays out its rows and scrolls to its current row.
    void setVisible(bool visible) override;

    // Typed letters do not jump to a row that starts with them: a list is read row by row,
    // and a jump would move the take on in the continuous mode.
    void keyboardSearch(const QString&) override {}

signals:
    void itemChanging(int row);
    void itemChanged(int row, bool focused);
    void rowClicked(int row);
    void returnPressed();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int RowAt(const QMouseEvent* event) const;
    void ApplyPromptColumnWidth();
    void FollowRows(bool follow);
    void StyleRowHeader();
    void ClickFocusedRow();
    void NotePress(const QMouseEvent* event);

    CSheetModel m_cells;
    QStandardItemModel m_noRows; // what the row header of a hidden list follows
    CItemChangeReporter* m_pReporter = nullptr;
    int m_nPromptColumnGain = 0;
    int m_nRowHeight = 0; // 0 until a list style gives one
    int m_nPressedRow = -1;
    bool m_bLeftPressed = false;
};

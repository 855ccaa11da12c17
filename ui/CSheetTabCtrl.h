#pragma once

#include <QList>
#include <QTabBar>

class CPromptListCtrl;
class CRecordingSession;

// The sheet tabs: one tab per imported worksheet, and that sheet's prompt list as the
// page below it. The pages are child widgets of this control, placed and shown by it;
// the control owns them and deletes them when it is destroyed. A change of tab shows the
// sheet of session chosen and makes its folder the take folder.
class CSheetTabCtrl : public QTabBar {
    Q_OBJECT

public:
    explicit CSheetTabCtrl(CRecordingSession& session, QWidget* parent = nullptr);
    ~CSheetTabCtrl() override;

    // Appends page (made a child of this control, hidden) and inserts a tab titled title
    // at index. False, and nothing is added, once the sheet table is full.
    bool AddPage(int index, const QString& title, CPromptListCtrl* page);
    // Fits every page into the display area and shows page 0 only; m_nCurPage becomes 0.
    void LayoutPages();
    // The control's width at which the pages' columns all have their own width; a wider
    // control gives what it gains to the prompt column. Until it is told, nothing counts as
    // gained.
    void SetDesignedWidth(int width);

    int GetCurSel() const;
    void SetCurSel(int index);
    int GetCurFocus() const;
    // The area below the tab row where the pages lie.
    QRect DisplayRect() const;

    int m_nCurPage = 0;              // the page this control showed last
    QList<CPromptListCtrl*> m_pages; // the page windows in tab order, owned

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabLayoutChange() override;

private:
    CRecordingSession& m_session;
    int m_nDesignedWidth = QWIDGETSIZE_MAX;

    void OnLButtonDown(QMouseEvent* event);
    void OnSelchange();
    void ShowPage(int index, bool show);
    // Sizes every page to the display area, leaving shown and hidden pages as they are.
    void FitPages();
    int TabRowHeight() const;
};

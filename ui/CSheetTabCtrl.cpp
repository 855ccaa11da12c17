#include "ui/CSheetTabCtrl.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingSession.h"
#include "recording/RecordingControl.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

CSheetTabCtrl::CSheetTabCtrl(CRecordingSession& session, QWidget* parent)
    : QTabBar(parent), m_session(session) {
    // A click on a tab gives the control the focus, so the arrow keys change tabs.
    setFocusPolicy(Qt::StrongFocus);
    setDrawBase(false);
    setExpanding(false);
    // Only the user's changes of tab switch the sheet; the ones made here are silent.
    connect(this, &QTabBar::currentChanged, this, &CSheetTabCtrl::OnSelchange);
}

CSheetTabCtrl::~CSheetTabCtrl() {
    qDeleteAll(m_pages);
    m_pages.clear();
}

bool CSheetTabCtrl::AddPage(int index, const QString& title, CPromptListCtrl* page) {
    if (m_pages.size() >= kMaxSheets) {
        return false;
    }
    if (page->parentWidget() != this) {
        page->setParent(this);
    }
    page->hide();
    m_pages.append(page);
    const QSignalBlocker silent(this);
    insertTab(index, title);
    return true;
}

void CSheetTabCtrl::LayoutPages() {
    m_nCurPage = 0;
    FitPages();
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->raise();
        m_pages[i]->setVisible(i == m_nCurPage);
    }
}

void CSheetTabCtrl::SetDesignedWidth(int width) {
    m_nDesignedWidth = width;
    FitPages();
}

void CSheetTabCtrl::FitPages() {
    const QRect display = DisplayRect();
    const int gained = std::max(0, width() - m_nDesignedWidth);
    for (CPromptListCtrl* page : m_pages) {
        page->setGeometry(display);
        page->SetPromptColumnGain(gained);
    }
}

int CSheetTabCtrl::GetCurSel() const {
    return currentIndex();
}

void CSheetTabCtrl::SetCurSel(int index) {
    const QSignalBlocker silent(this);
    setCurrentIndex(index);
}

// The tab bar has no focus apart from its selection: the clicked or the keyed-to tab.
int CSheetTabCtrl::GetCurFocus() const {
    return currentIndex();
}

QRect CSheetTabCtrl::DisplayRect() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return rect().adjusted(frame, TabRowHeight() + frame, -frame, -frame);
}

int CSheetTabCtrl::TabRowHeight() const {
    if (count() > 0) {
        return tabSizeHint(0).height();
    }
    return fontMetrics().height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
}

void CSheetTabCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event);
    } else {
        QTabBar::mousePressEvent(event);
    }
}

void CSheetTabCtrl::paintEvent(QPaintEvent* event) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(0, TabRowHeight(), 0, 0);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    painter.end();
    QTabBar::paintEvent(event);
}

void CSheetTabCtrl::resizeEvent(QResizeEvent* event) {
    QTabBar::resizeEvent(event);
    FitPages();
}

// The tab bar sizes its scroll buttons to its full height, which here includes the pages;
// they belong beside the tabs.
void CSheetTabCtrl::tabLayoutChange() {
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        QRect geometry = button->geometry();
        geometry.setHeight(TabRowHeight());
        button->setGeometry(geometry);
        button->raise();
    }
}

void CSheetTabCtrl::OnLButtonDown(QMouseEvent* event) {
    // The tab bar's own handling selects the clicked tab; a change of tab has run
    // OnSelchange by the time it returns.
    QTabBar::mousePressEvent(event);
    if (m_pages.isEmpty()) {
        return;
    }
    const int focus = GetCurFocus();
    if (focus == m_nCurPage || focus < 0 || focus >= m_pages.size()) {
        return;
    }
    ShowPage(m_nCurPage, false);
    m_nCurPage = focus;
    ShowPage(m_nCurPage, true);
    m_pages[m_nCurPage]->setFocus(Qt::MouseFocusReason);
}

void CSheetTabCtrl::OnSelchange() {
    ShowSheet(m_session, GetCurSel());
}

void CSheetTabCtrl::ShowPage(int index, bool show) {
    if (index >= 0 && index < m_pages.size()) {
        m_pages[index]->setVisible(show);
    }
}

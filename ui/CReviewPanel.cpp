#include "ui/CReviewPanel.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReviewEvents.h"
#include "ui/DialogUnits.h"
#include "ui/SheetTable.h"

#include <QLabel>

namespace {

constexpr int kProgressPixels = 18;

} // namespace

CReviewPanel::CReviewPanel(QWidget* dialog) : QObject(dialog), m_pProgress(new QLabel(dialog)) {
    QFont font = m_pProgress->font();
    font.setPixelSize(kProgressPixels);
    font.setBold(true);
    m_pProgress->setFont(font);
    m_pProgress->setTextFormat(Qt::PlainText);
    m_pProgress->setGeometry(DialogUnitsToPixels(548, 209, 118, 15));
    connect(&CReviewEvents::Instance(), &CReviewEvents::changed, this, &CReviewPanel::Refresh);
    Refresh();
}

CPromptListCtrl* CReviewPanel::ShownList() {
    for (int i = 0; i < g_nSheets; ++i) {
        if (g_sheetLists[i] != nullptr && !g_sheetLists[i]->isHidden()) {
            return g_sheetLists[i];
        }
    }
    return nullptr;
}

QString CReviewPanel::ProgressText(CPromptListCtrl* list) {
    if (list == nullptr) {
        return {};
    }
    return QStringLiteral("%1 / %2").arg(list->Marks().DoneRows()).arg(list->Marks().NamedRows());
}

void CReviewPanel::Refresh() {
    m_pProgress->setText(ProgressText(ShownList()));
}

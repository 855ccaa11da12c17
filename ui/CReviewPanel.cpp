#include "ui/CReviewPanel.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReviewEvents.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/ReviewKeys.h"
#include "recording/SheetTable.h"
#include "recording/TakePlayback.h"
#include "ui/DialogUnits.h"

#include <QLabel>
#include <QMenu>

namespace {

constexpr int kProgressPixels = 18;
const QString kKeyHint = QStringLiteral(
    "Enter: record / stop    Space: play / stop the take    Shift+Space: play the earlier take    "
    "N: next row to do    Shift+N: previous row to do");

} // namespace

CReviewPanel::CReviewPanel(QWidget* dialog)
    : QObject(dialog), m_pProgress(new QLabel(dialog)), m_pEarlier(new QLabel(dialog)),
      m_pKeyHint(new QLabel(kKeyHint, dialog)) {
    QFont font = m_pProgress->font();
    font.setPixelSize(kProgressPixels);
    font.setBold(true);
    m_pProgress->setFont(font);
    m_pProgress->setTextFormat(Qt::PlainText);
    m_pProgress->setGeometry(DialogUnitsToPixels(548, 209, 118, 15));
    m_pEarlier->setTextFormat(Qt::PlainText);
    m_pEarlier->setGeometry(DialogUnitsToPixels(548, 226, 118, 10));
    // One line along the foot of the dialog, below the prompt's text.
    m_pKeyHint->setTextFormat(Qt::PlainText);
    m_pKeyHint->setGeometry(DialogUnitsToPixels(7, 441, 656, 8));
    connect(&CReviewEvents::Instance(), &CReviewEvents::changed, this, &CReviewPanel::Refresh);
    Refresh();
}

QString CReviewPanel::ProgressText(CPromptListCtrl* list) {
    if (list == nullptr) {
        return {};
    }
    return QStringLiteral("%1 / %2").arg(list->Marks().DoneRows()).arg(list->Marks().NamedRows());
}

QString CReviewPanel::EarlierTakesLine(CPromptListCtrl* list, int row) {
    if (list == nullptr || !NoTakeReason(*list, row).isEmpty()) {
        return {};
    }
    return EarlierTakesText(
        FindEarlierTakes(g_strTakeFolder, list->GetItemText(row, kTakeNameColumn)).count);
}

void CReviewPanel::Refresh() {
    CPromptListCtrl* const list = ShownList();
    m_pProgress->setText(ProgressText(list));
    m_pEarlier->setText(EarlierTakesLine(list, g_nCurrentRow));
}

void CReviewPanel::AddCommands(QMenu& menu) {
    const auto add = [&menu](const char* text, void (*act)(CPromptListCtrl&)) {
        QObject::connect(menu.addAction(QString::fromUtf8(text)), &QAction::triggered, [act] {
            if (CPromptListCtrl* list = ShownList()) {
                act(*list);
            }
        });
    };
    add("&Play the take\tSpace", [](CPromptListCtrl& list) { TogglePlayTake(list, false); });
    add("Play the &earlier take\tShift+Space",
        [](CPromptListCtrl& list) { TogglePlayTake(list, true); });
    add("&Next row to do\tN", [](CPromptListCtrl& list) { MoveToNextToDo(list, 1); });
    add("Pre&vious row to do\tShift+N", [](CPromptListCtrl& list) { MoveToNextToDo(list, -1); });
    add("Res&tore the earlier take", &RestoreEarlierTakeOfRow);
}

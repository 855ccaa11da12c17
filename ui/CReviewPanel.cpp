/*
 * Keeps four labels on the dialog in step with the session's shown list and current row, and
 * offers the review commands for that same row. Refresh rewrites all the labels; the constructor
 * runs it once and the session's review events run it again at each change. The recorded time has
 * a signal of its own, which rewrites its label alone. The panel keeps no list pointer: labels and
 * commands ask for the shown list when they need it, so a change of sheet cannot leave them on the
 * old one.
 */
#include "ui/CReviewPanel.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReviewEvents.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/ReviewKeys.h"
#include "recording/TakePlayback.h"
#include "ui/CGrowingLayout.h"
#include "ui/DialogUnits.h"

#include <QLabel>
#include <QMenu>

namespace {

constexpr int kProgressPixels = 18;
const QString kKeyHint = QStringLiteral(
    "Enter: record / stop    Space: play / stop the take    Shift+Space: play the earlier take    "
    "N: next row to do    Shift+N: previous row to do");
// Until a row is chosen Space chooses the highlighted one, and the other keys have no row.
const QString kChooseHint = QStringLiteral("Space: choose the row");

} // namespace

// The labels are children of the dialog, not of the panel, so Qt deletes them with the dialog and
// the panel has no destructor for them.
CReviewPanel::CReviewPanel(QWidget* dialog, CRecordingSession& session)
    : QObject(dialog), m_session(session), m_recorded(session.m_verdicts),
      m_pProgress(new QLabel(dialog)), m_pRecorded(new QLabel(dialog)),
      m_pEarlier(new QLabel(dialog)), m_pKeyHint(new QLabel(dialog)) {
    QFont font = m_pProgress->font();
    font.setPixelSize(kProgressPixels);
    font.setBold(true);
    m_pProgress->setFont(font);
    m_pProgress->setTextFormat(Qt::PlainText);
    m_pProgress->setGeometry(DialogUnitsToPixels(548, 209, 118, 15));
    m_pRecorded->setTextFormat(Qt::PlainText);
    m_pRecorded->setGeometry(DialogUnitsToPixels(548, 226, 118, 10));
    m_pEarlier->setTextFormat(Qt::PlainText);
    m_pEarlier->setGeometry(DialogUnitsToPixels(548, 237, 118, 10));
    // One line along the foot of the dialog, below the prompt's text.
    m_pKeyHint->setTextFormat(Qt::PlainText);
    m_pKeyHint->setGeometry(DialogUnitsToPixels(7, 441, 656, 8));
    connect(&session.m_reviewEvents, &CReviewEvents::changed, this, &CReviewPanel::Refresh);
    connect(&m_recorded, &CRecordedTime::changed, this, &CReviewPanel::ShowRecorded);
    // The signals report later changes only; this call fills the labels for the state at the
    // start.
    Refresh();
}

void CReviewPanel::AddToLayout(CGrowingLayout& layout) const {
    layout.Add(m_pProgress, Anchor::RightColumn);
    layout.Add(m_pRecorded, Anchor::RightColumn);
    layout.Add(m_pEarlier, Anchor::RightColumn);
    layout.Add(m_pKeyHint, Anchor::Foot);
}

QString CReviewPanel::ProgressText(CPromptListCtrl* list) {
    if (list == nullptr) {
        return {};
    }
    return QStringLiteral("%1 / %2").arg(list->Marks().DoneRows()).arg(list->Marks().NamedRows());
}

// The reason is checked before TakeOfRow, which is thus asked only about a row that can have a
// take.
QString CReviewPanel::EarlierTakesLine(CPromptListCtrl* list, int row) const {
    if (list == nullptr || !NoTakeReason(*list, row).isEmpty()) {
        return {};
    }
    return EarlierTakesText(FindEarlierTakes(TakeOfRow(m_session, *list, row)).count);
}

void CReviewPanel::ShowRecorded() {
    m_pRecorded->setText(
        ShownList(m_session) == nullptr
            ? QString()
            : QStringLiteral("%1 recorded").arg(CRecordedTime::Text(m_recorded.Seconds())));
}

void CReviewPanel::Refresh() {
    CPromptListCtrl* const list = ShownList(m_session);
    // Follow comes before ShowRecorded, so that the seconds read are those of the list now shown.
    m_recorded.Follow(list == nullptr ? nullptr : list->Marks().Watch());
    ShowRecorded();
    m_pProgress->setText(ProgressText(list));
    m_pEarlier->setText(EarlierTakesLine(list, m_session.m_nCurrentRow));
    m_pKeyHint->setText(m_session.m_bRowClicked ? kKeyHint : kChooseHint);
}

void CReviewPanel::AddCommands(QMenu& menu) {
    using Act = void (*)(CRecordingSession&, CPromptListCtrl&);
    // act is captured by value because it is used long after add has returned; menu is needed only
    // during the call. With no sheet shown when the item is chosen, nothing happens.
    const auto add = [this, &menu](const char* text, Act act) {
        connect(menu.addAction(QString::fromUtf8(text)), &QAction::triggered, this, [this, act] {
            if (CPromptListCtrl* list = ShownList(m_session)) {
                act(m_session, *list);
            }
        });
    };
    // The text after the tab only fills the menu's shortcut column; it binds no key.
    add("&Play the take\tSpace", [](CRecordingSession& session, CPromptListCtrl& list) {
        TogglePlayTake(session, list, false);
    });
    add("Play the &earlier take\tShift+Space",
        [](CRecordingSession& session, CPromptListCtrl& list) {
            TogglePlayTake(session, list, true);
        });
    add("&Next row to do\tN", [](CRecordingSession& session, CPromptListCtrl& list) {
        MoveToNextToDo(session, list, 1);
    });
    add("Pre&vious row to do\tShift+N", [](CRecordingSession& session, CPromptListCtrl& list) {
        MoveToNextToDo(session, list, -1);
    });
    add("Res&tore the earlier take", &RestoreEarlierTakeOfRow);
}

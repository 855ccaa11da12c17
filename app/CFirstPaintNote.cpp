#include "app/CFirstPaintNote.h"

#include "recording/CPromptListCtrl.h"
#include "recording/RecordingControl.h"
#include "ui/CRecordDlg.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

CFirstPaintNote::CFirstPaintNote(CRecordDlg& dialog) : QObject(&dialog), m_dialog(dialog) {
    if (qEnvironmentVariableIsSet("SONIMER_NOTE_FIRST_PAINT")) {
        connect(&dialog, &CRecordDlg::workbookOpened, this, &CFirstPaintNote::WatchShownList);
    }
}

void CFirstPaintNote::WatchShownList() {
    if (m_pWatched != nullptr) {
        return;
    }
    if (CPromptListCtrl* list = ShownList(m_dialog.m_session)) {
        m_pWatched = list->viewport();
        m_pWatched->installEventFilter(this);
    }
}

// The paint is flushed to the window when the paint cycle ends: the line is written from the
// next turn of the event loop.
bool CFirstPaintNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pWatched && event->type() == QEvent::Paint) {
        m_pWatched->removeEventFilter(this);
        QTimer::singleShot(0, this, [] {
            std::fputs("sonimer: first list painted\n", stderr);
            std::fflush(stderr);
        });
    }
    return false;
}

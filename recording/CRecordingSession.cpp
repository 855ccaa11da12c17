/*
 * Appends sheets to the session's list and finds the shown one, whose folder the next take goes
 * to.
 */
#include "recording/CRecordingSession.h"

#include "recording/CPromptListCtrl.h"

void CRecordingSession::AddSheet(CPromptListCtrl& list, const QString& takeFolder) {
    m_sheets.push_back({&list, takeFolder, QString(), takeFolder, QString()});
    list.Marks().SetTakeFolder(m_sheets.back().takeFolder);
}

const SheetEntry* CRecordingSession::ShownSheet() const {
    if (m_nShownSheet < 0 || m_nShownSheet >= int(m_sheets.size())) {
        return nullptr;
    }
    // The pointer holds only until AddSheet next grows the vector.
    return &m_sheets[m_nShownSheet];
}

QString CRecordingSession::TakeFolder() const {
    const SheetEntry* shown = ShownSheet();
    return shown ? shown->takeFolder : QString();
}

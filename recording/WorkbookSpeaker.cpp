/*
 * The speaker is kept per open sheet, and SetSpeaker gives every sheet of a workbook the same one,
 * so SpeakerOf can answer from the first it finds.
 */
#include "recording/WorkbookSpeaker.h"

#include "check/SpeakerFolder.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingSession.h"
#include "recording/RecordingControl.h"
#include "workbook/TakeFolder.h"

#include <algorithm>

QString SpeakerOf(const CRecordingSession& session, const QString& workbook) {
    const auto sheet =
        std::find_if(session.m_sheets.begin(), session.m_sheets.end(),
                     [&](const SheetEntry& entry) { return entry.workbook == workbook; });
    return sheet == session.m_sheets.end() ? QString() : sheet->speaker;
}

void SetSpeaker(CRecordingSession& session, const QString& workbook, const QString& speaker) {
    for (SheetEntry& sheet : session.m_sheets) {
        if (sheet.workbook != workbook || sheet.speaker == speaker) {
            continue;
        }
        sheet.speaker = speaker;
        // Built from the workbook's folder, not the current takeFolder, so that a change of
        // speaker does not start from the previous speaker's folder.
        sheet.takeFolder = SpeakerFolderOf(sheet.workbookFolder, speaker);
        MakeFolderIfMissing(sheet.takeFolder);
        sheet.list->Marks().SetTakeFolder(sheet.takeFolder);
    }
    ShowTakeLine(session);
}

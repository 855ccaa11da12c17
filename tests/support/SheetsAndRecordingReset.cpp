/*
 * Overwrites the shared globals one after another, taking no lock around the sequence.
 */
#include "tests/support/SheetsAndRecordingReset.h"

#include "recording/RecordingState.h"
#include "recording/SheetTable.h"

void ResetSheetsAndRecording() {
    g_bRecording = 0;
    g_nRecordMode = 1;
    g_nCurrentRow = -1;
    g_bRowClicked = false;
    g_strTakeFolder.clear();
    g_pTakeRecorder = nullptr;
    // Covers all kMaxSheets slots, not just the first g_nSheets, so entries beyond the current
    // count are cleared too.
    for (int i = 0; i < kMaxSheets; ++i) {
        g_sheetLists[i] = nullptr;
        g_sheetFolders[i].clear();
    }
    g_nSheets = 0;
    g_nCurrentSheet = 0;
}

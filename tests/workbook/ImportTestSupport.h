#pragma once

// What the import tests share: a clean sheet table and recording state between tests, and
// fixture workbooks copied where their take folders may be made.
#include "recording/RecordingState.h"
#include "ui/SheetTable.h"

#include <QFile>
#include <QTemporaryDir>

inline void ResetSheetsAndRecording() {
    g_bRecording = 0;
    g_nRecordMode = 1;
    g_nCurrentRow = -1;
    g_bRowClicked = false;
    g_strTakeFolder.clear();
    g_pTakeRecorder = nullptr;
    for (int i = 0; i < kMaxSheets; ++i) {
        g_sheetLists[i] = nullptr;
        g_sheetFolders[i].clear();
    }
    g_nSheets = 0;
    g_nCurrentSheet = 0;
}

// A copy of the fixture workbook named name in root.
inline QString CopyFixture(const QTemporaryDir& root, const QString& fixture, const QString& name) {
    const QString copy = root.filePath(name);
    QFile::copy(QString(SONIMER_SOURCE_DIR "/tests/fixtures/") + fixture, copy);
    return copy;
}

#pragma once

// The main dialog as the widget benchmarks start from it.
#include "recording/RecordingState.h"
#include "ui/CRecordDlg.h"
#include "recording/SheetTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

inline void ForgetSheets() {
    for (int i = 0; i < kMaxSheets; ++i) {
        g_sheetLists[i] = nullptr;
        g_sheetFolders[i].clear();
    }
    g_nSheets = 0;
    g_nCurrentSheet = 0;
    g_strTakeFolder.clear();
}

// A dialog shown and painted once, as after start-up, with an empty sheet table.
inline std::unique_ptr<CRecordDlg> ShownDialog() {
    ForgetSheets();
    auto dialog = std::make_unique<CRecordDlg>();
    dialog->show();
    QElapsedTimer waited;
    waited.start();
    while (dialog->m_fontList.pixelSize() <= 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return dialog;
}

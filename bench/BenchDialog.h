#pragma once

// The main dialog as the widget benchmarks start from it.
#include "platform/CSettings.h"
#include "platform/CStandardErrorMessages.h"
#include "ui/CRecordDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

// Where the benchmarks' dialogs tell the user what went wrong: standard error.
inline CUserMessages& BenchMessages() {
    static CStandardErrorMessages messages;
    return messages;
}

// The settings of the benchmarks' dialogs, in a folder of the run's own, never the user's.
inline CSettings& BenchSettings() {
    static const QTemporaryDir folder;
    static CSettings settings(folder.filePath("settings.conf"), BenchMessages());
    return settings;
}

// A dialog shown and painted once, as after start-up, with no sheet open; it tells the user
// through messages.
inline std::unique_ptr<CRecordDlg> ShownDialog(CUserMessages& messages = BenchMessages()) {
    auto dialog = std::make_unique<CRecordDlg>(BenchSettings(), messages);
    dialog->show();
    QElapsedTimer waited;
    waited.start();
    while (dialog->m_fontList.pixelSize() <= 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return dialog;
}

#pragma once

// The main dialog as the widget benchmarks start from it.
#include "platform/CSettings.h"
#include "ui/CRecordDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

// The settings of the benchmarks' dialogs, in a folder of the run's own, never the user's.
inline CSettings& BenchSettings() {
    static const QTemporaryDir folder;
    static CSettings settings(folder.filePath("settings.conf"));
    return settings;
}

// A dialog shown and painted once, as after start-up, with no sheet open.
inline std::unique_ptr<CRecordDlg> ShownDialog() {
    auto dialog = std::make_unique<CRecordDlg>(BenchSettings());
    dialog->show();
    QElapsedTimer waited;
    waited.start();
    while (dialog->m_fontList.pixelSize() <= 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return dialog;
}

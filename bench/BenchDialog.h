#pragma once

// The main dialog as the widget benchmarks start from it.
#include "ui/CRecordDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

// A dialog shown and painted once, as after start-up, with no sheet open.
inline std::unique_ptr<CRecordDlg> ShownDialog() {
    auto dialog = std::make_unique<CRecordDlg>();
    dialog->show();
    QElapsedTimer waited;
    waited.start();
    while (dialog->m_fontList.pixelSize() <= 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return dialog;
}

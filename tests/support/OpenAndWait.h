#pragma once

#include "ui/CRecordDlg.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

// Opens the workbook at path in dialog, as the open button does (or as the command line does,
// taking over started), and waits (two minutes at most) until its import has ended and its
// sheets are added: whether the file could be opened.
inline bool OpenAndWait(CRecordDlg& dialog, const QString& path,
                        EarlyWorkbookImport* started = nullptr) {
    bool opened = false;
    QEventLoop loop;
    QObject::connect(&dialog, &CRecordDlg::workbookOpened, &loop, [&](bool result) {
        opened = result;
        loop.quit();
    });
    if (!dialog.OpenWorkbook(path, started)) {
        return false;
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return opened;
}

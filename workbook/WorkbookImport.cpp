#include "ui/CRecordDlg.h"

void CRecordDlg::OnOpenFile() {}

bool CRecordDlg::OpenWorkbook(const QString&) {
    return false;
}

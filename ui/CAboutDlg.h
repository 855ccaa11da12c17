#pragma once

#include <QDialog>

// The About box: the program's icon, name and version, one line about it, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

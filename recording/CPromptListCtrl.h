#pragma once

#include <QTableView>

// The list of one worksheet, which is also the sound recorder of its takes.
class CPromptListCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CPromptListCtrl(QWidget* parent = nullptr);
};

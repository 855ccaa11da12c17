#include "recording/CPromptListCtrl.h"

CPromptListCtrl::CPromptListCtrl(QWidget* parent) : QTableView(parent) {}

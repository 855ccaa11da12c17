#pragma once

#include <QString>

class CPromptListCtrl;

// The record of every imported worksheet: entry i is tab i and page i of the sheet tabs.
// Only the import appends to it; nothing is ever removed. User-interface thread only.
constexpr int kMaxSheets = 50;

extern CPromptListCtrl* g_sheetLists[kMaxSheets];
extern QString g_sheetFolders[2 * kMaxSheets];
extern int g_nSheets;
extern int g_nCurrentSheet;

/*
 * Defines the storage of the sheet table, which starts empty.
 */
#include "recording/SheetTable.h"

CPromptListCtrl* g_sheetLists[kMaxSheets] = {};
QString g_sheetFolders[2 * kMaxSheets];
int g_nSheets = 0;
int g_nCurrentSheet = 0;

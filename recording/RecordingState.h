#pragma once

#include <QString>

// The recording state shared by every prompt list; used on the user-interface thread only.
extern int g_bRecording;      // 1 while a take runs
extern int g_nRecordMode;     // 1 = continuous, 0 = select
extern int g_nCurrentRow;     // the row whose take the next Enter starts; -1 = none
extern bool g_bRowClicked;    // set by the first row click in any list; never cleared
extern QString g_strTakeFolder; // where the next take goes, without a trailing separator

// True when path (less one trailing "/" or "\") names an existing directory.
bool FolderExists(const QString& path);

// Ends the running take, if any, through the recorder that holds it, completing its file
// and showing "已停止". Called before the main dialog closes.
void StopRunningTake();

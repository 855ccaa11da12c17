#pragma once

#include <QString>

class CSoundRecorder;

// The recording state shared by every prompt list; used on the user-interface thread only.
extern int g_bRecording;        // 1 while a take runs
extern int g_nRecordMode;       // 1 = continuous, 0 = select
extern int g_nCurrentRow;       // the row whose take the next Enter starts; -1 = none
extern bool g_bRowClicked;      // set by the first row click in any list; never cleared
extern QString g_strTakeFolder; // where the next take goes, without a trailing separator
// The recorder that holds the running take, null while stopped. Every stop goes to it, so a
// take started in one list ends in that list's recorder whatever list the user is in.
extern CSoundRecorder* g_pTakeRecorder;
// The path of the running take's file, less ".wav"; empty while stopped.
extern QString g_strTakeFile;

// True when path (less one trailing "/" or "\") names an existing directory.
bool FolderExists(const QString& path);

// Shows the status line, red "正在录音" while a take runs and black "已停止" otherwise, and
// the take line below it.
void ShowStatus(bool recording);

// Ends the running take, if any, through the recorder that holds it, completing its file,
// without touching the status line.
void EndTake();

// Ends the running take, if any, through the recorder that holds it, completing its file
// and showing "已停止". Called before the main dialog closes.
void StopRunningTake();

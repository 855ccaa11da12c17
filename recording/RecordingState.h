#pragma once

#include "recording/CRecordingSession.h"

// The recording state lives in CRecordingSession; these operations change it on the
// user-interface thread.

// Shows the status line, red "正在录音" while a take runs and black "已停止" otherwise, and
// the take line below it.
void ShowStatus(CRecordingSession& session, bool recording);

// Ends the running take, if any, completing its file, without touching the status line.
void EndTake(CRecordingSession& session);

// Ends the running take, if any, completing its file and showing "已停止". Called before the main
// dialog closes.
void StopRunningTake(CRecordingSession& session);

#pragma once

class CPromptListCtrl;
class CRecordingSession;

// Plays the takes of the rows back, one at a time in the whole program, through the recorder
// of the list the key was pressed in. While a take plays the status says "playing" and the
// take line "playing NAME.wav 0:01.2 / 0:03.4";
// playing never starts or ends a take. User-interface thread, but for NotePlaybackEnd.

// Plays the take of the current row (earlier: its most recent earlier take), or stops the
// playback when one plays. Refused while a take runs, with the reason below the status.
void TogglePlayTake(CRecordingSession& session, CPromptListCtrl& list, bool earlier);
// Ends any playback; the status shows "已停止" again.
void StopTakePlayback(CRecordingSession& session);
// Ends the playback if it plays on list (a list about to go).
void EndPlaybackOn(CRecordingSession& session, CPromptListCtrl& list);
// The file played on list has no more sound; any thread.
void NotePlaybackEnd(CRecordingSession& session, CPromptListCtrl& list);

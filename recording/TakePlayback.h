#pragma once

class CPromptListCtrl;
class CRecordingSession;

// Plays the takes of the rows back, one at a time, through the session's recorder. While a take
// plays the status says "正在播放" (playing) and the take line "playing NAME.wav 0:01.2 / 0:03.4";
// playing never starts or ends a take. User-interface thread.

// Plays the take of the current row (earlier: its most recent earlier take), or stops the
// playback when one plays. Refused while a take runs, with the reason below the status.
void TogglePlayTake(CRecordingSession& session, CPromptListCtrl& list, bool earlier);
// Ends any playback; the status shows "已停止" again.
void StopTakePlayback(CRecordingSession& session);
// The file of the playback that was started as number playback of the session has no more
// sound: the playback ends, unless a later one has started since.
void NotePlaybackEnd(CRecordingSession& session, unsigned playback);
// The playback started as number playback, which waited for its take's file to be complete,
// begins: the take line's time runs from here, up to the file's length.
void NotePlaybackStart(CRecordingSession& session, unsigned playback);

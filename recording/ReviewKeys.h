#pragma once

class CPromptListCtrl;
class CRecordingSession;
class QKeyEvent;

// The keys that help a speaker through a long list, taken in a prompt list before the list's
// own key handling; true when key was one of them (it is then consumed):
//  - N: to the next row without a take, Shift+N: to the previous one (going round once);
//    a move like an arrow key's, so in the continuous mode it ends the running take and
//    starts that row's;
//  - Space: plays the current row's take, or stops the playback; Shift+Space plays its most
//    recent earlier take.
// Auto-repeated presses do nothing, so a key held down never runs through the list.
bool HandleReviewKey(CRecordingSession& session, CPromptListCtrl& list, const QKeyEvent& key);

// The move of N (step 1) and Shift+N (step -1) on list. It chooses the row as a click would,
// so the row is shown also before the first click.
void MoveToNextToDo(CRecordingSession& session, CPromptListCtrl& list, int step);

// Makes the most recent earlier take of list's current row its take again, keeping the take
// it replaces (see RestoreEarlierTake); a refusal is shown to the user.
void RestoreEarlierTakeOfRow(CRecordingSession& session, CPromptListCtrl& list);

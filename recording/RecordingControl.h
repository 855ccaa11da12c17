#pragma once

#include "wave/TakeName.h"

#include <QString>

class CPromptListCtrl;
class CRecordingSession;

// What the prompt lists do with the user's events: when a take starts and stops, what it is
// called and where it goes. Each operation works on the list that received the event, with
// that list's cells, and on the recording state and recorder of the session the list belongs
// to. User-interface thread.

// The column of a prompt row that holds the prompt, and the one that names its take.
constexpr int kPromptColumn = 0;
constexpr int kTakeNameColumn = 1;

// Why a column-1 text names no file directly in the take folder, or an empty string when it
// does. No take name is: an empty text or one of white space only (an empty cell reads as ten
// spaces), a text with "\", "/", ":" or NUL (the reason names which), one of full stops only,
// and one holding half of a surrogate pair (a file name cannot keep it, so it would share a
// file with another name).
QString NoTakeNameReason(const QString& text);
bool IsTakeName(const QString& text);
// The list on show, or null before the first import.
CPromptListCtrl* ShownList(const CRecordingSession& session);
// Shows why the current row records none, or what a review key could not do, on the take line.
void ShowRefusal(const CRecordingSession& session, const QString& reason);
// Why row of list starts no take (no such row, the sheet's header row, or no take name), or an
// empty string.
QString NoTakeReason(const CPromptListCtrl& list, int row);
// The take of row of list: the session's take folder and the row's name cell.
TakeName TakeOfRow(const CRecordingSession& session, const CPromptListCtrl& list, int row);

// Shows on the take line below the status where the next Enter's take goes: the file being
// written and the time since its key while a take runs, else the file of the current row of
// the list on show, or why that row records none. A playback keeps the line until it ends.
void ShowTakeLine(const CRecordingSession& session);

// The list just put on show takes the current row, which all lists share: the row is
// highlighted and holds the list's focus (no row does when the list has no such row), and its
// prompt and the take line show what the next Enter records.
void ShowSheetRow(CRecordingSession& session, CPromptListCtrl& list);
// Hides every list and shows that of sheet index alone, at the current row (ShowSheetRow), and
// makes it the shown sheet, whose take folder the next take goes to; no list is shown when
// there is no such sheet.
void ShowSheet(CRecordingSession& session, int index);

// Enter: starts the take of the current row on this list, or ends the running take.
void ToggleTake(CRecordingSession& session, CPromptListCtrl& list);
// The running take, listened to, ended at the speaker's pause: the next row below without a
// take becomes current as N makes it, and in the continuous mode its take starts where the
// last one ended; with no such row the take stops.
void GoOnAtPause(CRecordingSession& session);
// A click on row (-1: no row): the row becomes current and its prompt is shown.
void ClickRow(CRecordingSession& session, CPromptListCtrl& list, int row);
// A reported change of row, acted on once the user has clicked a row and only for the row that
// holds the list's focus (focused): rows merely selected or deselected on the way change
// nothing. The row becomes current and is shown; in the continuous mode a running take ends
// and the row's take starts.
void ChangeRow(CRecordingSession& session, CPromptListCtrl& list, int row, bool focused);

#pragma once

#include <QString>

class CPromptListCtrl;

// What the prompt lists do with the user's events: when a take starts and stops, what it is
// called and where it goes. Each operation works on the list that received the event, with
// that list's cells and recorder, and on the shared recording state. User-interface thread.

// True when a column-1 text names a file directly in the take folder: not empty, no "\", "/",
// ":" or NUL, and not made of full stops only.
bool IsTakeName(const QString& text);
// The path handed to the recorder, which appends ".wav": the take folder, "/" and the name.
QString TakePath(const QString& name);

// Enter: starts the take of the current row on this list, or ends the running take.
void ToggleTake(CPromptListCtrl& list);
// A click on row (-1: no row): the row becomes current and its prompt is shown.
void ClickRow(CPromptListCtrl& list, int row);
// A reported change of row, acted on once the user has clicked a row: the row becomes current
// and is shown; in the continuous mode a running take ends and the row's take starts.
void ChangeRow(CPromptListCtrl& list, int row);

#pragma once

#include "recording/TakeNameIndex.h"

#include <QString>

#include <memory>

class CRecordingSession;
class Sheet;
struct NumberFormat;

// Many prompt lists begin with a row naming their columns (文本 / 编号, text / id). While a
// workbook's first row is its header, row 0 of each of its sheets records nothing, counts
// toward nothing and N passes it by (CTakeMarks::SetHeaderRow).

// Whether row 0 of the indexed sheet looks like such a header: its name cell is used by no
// other row, and the take names below it, at least two, are all the same text around their
// digits (utt_0001, utt_0002, … or 1, 2, …), a shape that its own name does not have, with
// real numbers written as numbers says. Compares the stored texts of every row, on any thread.
bool LooksLikeHeaderRow(const TakeNameIndex& names, const NumberFormat& numbers);

// The workbook of the list on show; empty when none is shown.
QString ShownWorkbook(const CRecordingSession& session);
// Whether the first row of workbook's sheets is their header.
bool HasHeaderRow(const CRecordingSession& session, const QString& workbook);
// Makes the first row of every open sheet of workbook its header, or a prompt row again, and
// shows the take line of the current row anew.
void SetHeaderRow(CRecordingSession& session, const QString& workbook, bool on);

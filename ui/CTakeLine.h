#pragma once

#include <QLabel>

// The line below the recording status: the file the current row records into (while a take
// runs, the file being written), or why the current row cannot be recorded. A file is shown
// as "NAME.wav — FOLDER/" on one line when that fits, else the name on one line and the
// folder on the next, each shortened in the middle when too long for the line; the tooltip
// holds the whole text. The verdict on the take in that file, when there is one, follows on
// a line of its own.
class CTakeLine : public QLabel {
    Q_OBJECT

public:
    explicit CTakeLine(QWidget* parent = nullptr);

    // fileName: the take's file name with its extension; folder: the take folder; verdict:
    // "ok" or the take's faults, empty when the file holds no judged take.
    void ShowTakeFile(const QString& fileName, const QString& folder, const QString& verdict = {});
    void ShowReason(const QString& reason);
};

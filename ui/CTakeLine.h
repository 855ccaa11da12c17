#pragma once

#include "ui/HeardTime.h"

#include <QElapsedTimer>
#include <QLabel>

#include <chrono>

class QTimer;

// The lines below the recording status. The first says what the next Enter records into (the
// file, and while a take runs the file being written and the time since its key), what plays
// and how far, or why the current row cannot be recorded; the second names the workbook on
// show; then come the take folder (from the moment a workbook is open, whether a row is chosen
// or not), the sound input and the verdict on the take in the file, each when there is one.
// Nothing is cut off or drawn past the line's rectangle: each text takes lines of its own,
// wrapped to the width as far as the height has room (the first line and the verdict first,
// then the input, the folder and the workbook), and a text with fewer lines than it needs ends
// in a line shortened in its middle, so that its end shows; a folder on one line keeps its last
// two components whole. The tooltip holds the first line with the whole take folder
// ("NAME.wav — FOLDER/") and the verdict, and every other text the line shortens, whole. The
// time is redrawn by one coarse timer that runs only while a take runs or a file plays.
class CTakeLine : public QLabel {
    Q_OBJECT

public:
    explicit CTakeLine(QWidget* parent = nullptr);

    // fileName: the take's file name with its extension; folder: the take folder; verdict:
    // "ok" or the take's faults, empty when the file holds no judged take.
    void ShowTakeFile(const QString& fileName, const QString& folder, const QString& verdict = {});
    // The running take's file, with the time by since and after it listening (what ends the
    // take by itself), when not empty.
    void ShowRunningTake(const QString& fileName, const QString& folder, const QElapsedTimer& since,
                         const QString& listening = {});
    // "playing FILE m:ss.s / m:ss.s", the time where heard says the sound is heard, at most
    // length, and 0:00.0 until it has said; the take folder stays.
    void ShowPlaying(const QString& file, std::chrono::milliseconds length, HeardTimeSource heard);
    // folder: the take folder of the workbook on show, empty when none is open.
    void ShowReason(const QString& reason, const QString& folder = {});
    // The workbook's file name; empty when none is on show.
    void ShowWorkbook(const QString& fileName);
    // The line about the sound input ("Input: ...").
    void ShowInput(const QString& line);

    // The first line's text as given, unwrapped: the file name and time, what plays, or the
    // reason.
    QString Head() const;
    // m:ss.s
    static QString ClockText(std::chrono::milliseconds time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetFolder(const QString& folder);
    void SetClock(const QElapsedTimer& since, HeardTimeSource heard = {},
                  std::chrono::milliseconds length = std::chrono::milliseconds(-1));
    void Render();
    void ReadHeardTime();
    void Tick();
    QString ShownClock() const;
    QString HeadWith(const QString& clock) const;
    qsizetype ClockPlace(const QString& lines, const QString& head) const;

    QString m_strHead;       // the file name, what plays, or the reason
    QString m_strAfterClock; // what follows the running take's time
    QString m_strFolder;     // the take folder with its "/"; empty while no workbook is open
    QString m_strVerdict;
    QString m_strWorkbook;
    QString m_strInput;
    QElapsedTimer m_clock;                    // valid while a take runs
    HeardTimeSource m_heard;                  // set while a file plays
    std::chrono::milliseconds m_heardTime{0}; // where it was heard at the last tick
    std::chrono::milliseconds m_length{-1};   // of the file that plays; -1 for a take
    QString m_strShownClock;                  // the time as last drawn
    qsizetype m_nClockAt = -1; // where its digits stand in the text shown; -1: not whole on it
    QTimer* m_pTimer;          // a child, so it goes with the line
};

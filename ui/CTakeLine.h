#pragma once

#include <QElapsedTimer>
#include <QLabel>

#include <chrono>

class QTimer;

// The lines below the recording status. The first says what the next Enter records into (the
// file, and while a take runs the file being written and the time since its key), what plays
// and how far, or why the current row cannot be recorded; the second names the workbook on
// show; then come the take folder (from the moment a workbook is open, whether a row is chosen
// or not), the sound input and the verdict on the take in the file, each when there is one. Every
// line is wrapped to the width, so nothing is cut off; a folder too long for its line is shortened
// in the middle, but its last two components stay whole. The tooltip holds a file's whole text. The
// time is redrawn by one coarse timer that runs only while a take runs or a file plays.
class CTakeLine : public QLabel {
    Q_OBJECT

public:
    explicit CTakeLine(QWidget* parent = nullptr);

    // fileName: the take's file name with its extension; folder: the take folder; verdict:
    // "ok" or the take's faults, empty when the file holds no judged take.
    void ShowTakeFile(const QString& fileName, const QString& folder, const QString& verdict = {});
    // The running take's file, with the time by since.
    void ShowRunningTake(const QString& fileName, const QString& folder,
                         const QElapsedTimer& since);
    // "playing FILE m:ss.s / m:ss.s", from this moment on, the time at most length; the take
    // folder stays.
    void ShowPlaying(const QString& file, std::chrono::milliseconds length);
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
    void SetClock(const QElapsedTimer& since, std::chrono::milliseconds length);
    void Render();
    void Tick();

    QString m_strHead;   // the file name, what plays, or the reason
    QString m_strFolder; // the take folder with its "/"; empty while no workbook is open
    QString m_strVerdict;
    QString m_strWorkbook;
    QString m_strInput;
    QElapsedTimer m_clock;                  // valid while a take runs or a file plays
    std::chrono::milliseconds m_length{-1}; // of the file that plays; -1 for a take
    QString m_strShownTime;                 // the time as last drawn
    QTimer* m_pTimer;                       // a child, so it goes with the line
};

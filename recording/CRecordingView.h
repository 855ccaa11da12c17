#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>

// What the recording control shows the user, implemented by the main dialog: the prompt of
// the current row, the recording status and the take line below it. The recording control
// reaches the dialog only through this, so it needs no widget of the dialog's.
class CRecordingView {
public:
    // colour: an RGB value, as the status is drawn in red while a take runs.
    virtual void ShowStatus(const QString& text, unsigned colour) = 0;
    virtual void ShowPrompt(const QString& text) = 0;
    // The file a take goes into (name with its extension, folder) and the verdict on the take
    // it holds, empty when none.
    virtual void ShowTakeFile(const QString& fileName, const QString& folder,
                              const QString& verdict) = 0;
    // The file the running take goes into, and the time since its key by since; listening:
    // what ends the take by itself, after the time, empty when nothing does.
    virtual void ShowRunningTake(const QString& fileName, const QString& folder,
                                 const QElapsedTimer& since, const QString& listening) = 0;
    // The file being played (relative to the take folder), where it is heard (the
    // recorder's HeardTime) and its length, from this moment on.
    virtual void ShowPlaying(const QString& file, std::chrono::milliseconds length) = 0;
    // Why the current row records nothing, or what a key could not do; empty clears it.
    virtual void ShowReason(const QString& reason) = 0;

protected:
    ~CRecordingView() = default;
};

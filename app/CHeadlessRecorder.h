#pragma once

#include "audio/CSoundRecorder.h"

class QCoreApplication;

// The recorder of `sonimer --record`: a take that stops by itself (a write failure, the
// input gone, the size limit) ends the application's event loop at once.
class CHeadlessRecorder : public CSoundRecorder {
public:
    // Records on server, which the run holds.
    CHeadlessRecorder(QCoreApplication& app, CSoundServer& server)
        : CSoundRecorder(server), m_app(app) {}

    void OnTakeEnded() override;
    // A take listened to ended at the pause: the loop ends, as the take is done.
    void OnTakePaused() override;
    // Whether the running take stopped by itself (a pause is no such stop).
    bool EndedByItself() const { return m_bEndedByItself; }
    bool EndedAtPause() const { return m_bEndedAtPause; }

private:
    QCoreApplication& m_app;
    bool m_bEndedByItself = false;
    bool m_bEndedAtPause = false;
};

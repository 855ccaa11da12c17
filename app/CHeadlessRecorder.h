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
    // Whether the running take stopped by itself.
    bool EndedByItself() const { return m_bEndedByItself; }

private:
    QCoreApplication& m_app;
    bool m_bEndedByItself = false;
};

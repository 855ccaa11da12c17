/*
 * Each callback notes how the take ended before quitting the event loop.
 */
#include "app/CHeadlessRecorder.h"

#include <QCoreApplication>

void CHeadlessRecorder::OnTakeEnded() {
    m_bEndedByItself = true;
    m_app.quit();
}

void CHeadlessRecorder::OnTakePaused() {
    m_bEndedAtPause = true;
    m_app.quit();
}

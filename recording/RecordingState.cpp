#include "recording/RecordingState.h"

#include <QFileInfo>

int g_bRecording = 0;
int g_nRecordMode = 1;
int g_nCurrentRow = -1;
bool g_bRowClicked = false;
QString g_strTakeFolder;

bool FolderExists(const QString& path) {
    QString folder = path;
    if (folder.endsWith('/') || folder.endsWith('\\')) {
        folder.chop(1);
    }
    return QFileInfo(folder).isDir();
}

void StopRunningTake() {}

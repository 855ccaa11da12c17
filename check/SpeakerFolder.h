#pragma once

#include <QString>
#include <QStringView>

// Several people may read one workbook. Each speaker's takes go to a folder of its own inside
// the workbook's take folder, named by the speaker's id; with no speaker set, the takes go to
// the take folder itself.

// A speaker's id: 1 to 32 ASCII letters, digits, '-' or '_'. "previous" is not one: it is the
// folder that keeps earlier takes.
bool IsSpeakerId(QStringView id);

// The folder that receives the takes of speaker: takeFolder/speaker/, or takeFolder itself when
// speaker is empty. The result ends with '/' when takeFolder does.
QString SpeakerFolderOf(const QString& takeFolder, const QString& speaker);

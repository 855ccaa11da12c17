#pragma once

#include <QString>

class CRecordingSession;

// Several people may read one workbook: while a speaker is set for it, the takes of each of its
// open sheets go to that speaker's folder inside the workbook's take folder (SpeakerFolderOf),
// and the marks, the progress, the next row to do, the earlier takes and the verdicts follow
// that folder, as they follow the take folder while no speaker is set.

// The speaker set for workbook's open sheets; empty while none is.
QString SpeakerOf(const CRecordingSession& session, const QString& workbook);
// Sends the takes of every open sheet of workbook to speaker's folder (made when missing, one
// level, as the take folder is), or to the take folder itself for an empty speaker, and shows
// the take line of the current row anew. speaker is empty or a speaker id (IsSpeakerId). Not
// while a take runs, whose file stays where it began.
void SetSpeaker(CRecordingSession& session, const QString& workbook, const QString& speaker);

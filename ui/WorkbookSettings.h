#pragma once

#include <QString>

class CSettings;

// What the program remembers of one workbook, by its absolute path: the settings group
// "workbooks/" followed by the SHA-1 of the path's UTF-8 bytes in hex, so that any path makes
// one plain key.

// Whether the first row of the workbook's sheets is their header; off for a workbook never seen.
bool HeaderRowSetting(const CSettings& settings, const QString& workbook);
void RememberHeaderRow(CSettings& settings, const QString& workbook, bool on);

// Whether the user has been told once that the workbook's first row looks like a header.
bool HeaderRowOffered(const CSettings& settings, const QString& workbook);
void RememberHeaderRowOffered(CSettings& settings, const QString& workbook);

// The speaker remembered for the workbook: a speaker id (IsSpeakerId), or empty for none. A
// stored value that is no speaker id (the file edited by hand) is ignored: empty, with
// *refused set.
QString SpeakerSetting(const CSettings& settings, const QString& workbook, bool* refused);
// An empty speaker forgets the one remembered.
void RememberSpeaker(CSettings& settings, const QString& workbook, const QString& speaker);

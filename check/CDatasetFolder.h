#pragma once

#include "check/TakeManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A folder a toolkit reads as it is: the manifest's list files and, for the formats that need
// them, wavs/ID.wav, a symbolic link to each take. Nothing is written into a take folder, and
// nothing of the folder is replaced that this program did not write there:
// - the folder is made when missing (one level), refused when it is a link, not a folder, the
//   take folder or inside it, or holds another format's list;
// - each list file is written whole or not at all (see SaveManifest), refused as OutputRefusal
//   tells;
// - each link is made under a temporary name and renamed over its name, so a reader sees the
//   old link or the new one; a name in wavs/ that is not a link to a take is never replaced;
// - the links of an earlier export that the list no longer holds are removed, and only those:
//   links to a take file in the take folder.
class CDatasetFolder {
public:
    CDatasetFolder(QString folder, QString workbook, QString takeFolder);

    // Writes the texts of format's list files (DatasetFileNames) and the links of entries;
    // false with error set, what was there before left in place.
    bool Write(ManifestFormat format, const QList<QByteArray>& texts,
               const std::vector<ManifestEntry>& entries, QString* error) const;

private:
    QString Refusal(ManifestFormat format) const;
    QString MakeFolder() const;
    bool IsTakeLink(const QByteArray& target) const;
    QString WriteLinks(const std::vector<ManifestEntry>& entries) const;

    const QString m_folder;
    const QString m_workbook;
    const QString m_takeFolder; // canonical; empty when the workbook has none yet
};

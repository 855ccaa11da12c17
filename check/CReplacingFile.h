#pragma once

#include <QByteArray>
#include <QString>

// A file that replaces whatever stands under its name in one step, or leaves it as it was:
// - the new file is made under a hidden random name in the same folder, exclusively and never
//   through a link, so nothing planted there is written into;
// - every write is checked, the file is synced to disk and its close checked before it may
//   take the name, so a full disk or a file-size limit leaves no file cut short;
// - Commit renames it over the name: a link standing there is replaced, never followed;
// - a file that never took the name is removed when the object goes.
class CReplacingFile {
public:
    explicit CReplacingFile(const QString& path);
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;
    ~CReplacingFile();

    // Writes bytes as the whole file, then syncs and closes it; false with Error() set.
    bool Write(const QByteArray& bytes);
    // Puts the written file under the name; false with Error() set, the name left as it was.
    bool Commit();
    // Why the file could not be made, written or named: the system's reason.
    QString Error() const { return m_strError; }

private:
    bool Fail(int error);
    bool WriteAll(const QByteArray& bytes);
    bool Close();

    QByteArray m_name;          // the final name in its folder
    QByteArray m_temporaryName; // the new file's name until Commit
    int m_nFolder = -1;
    int m_nFile = -1;
    bool m_bWritten = false;
    bool m_bNamed = false;
    QString m_strError;
};

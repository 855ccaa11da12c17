#pragma once

#include "wave/CTakeNameLock.h"
#include "wave/CWaveFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the user is told when bytes of a take could not be written; the take file adds its
// name.
constexpr const char* kUnableToWrite = "Unable to write to file";

// The WAV file of one take, made so that the file under the take's name is always a
// complete WAV file and no earlier take of that name is ever lost:
// - the new file is made in the take's folder without a name (O_TMPFILE; where the file
//   system has none such, under a short random hidden name, exclusively and without
//   following symbolic links), and its header is on disk before the constructor returns;
// - the take's name is locked while the object lives, so a second writer of that name,
//   in this program or another, is refused;
// - TakeTheName, called once the take runs, gives the new file a random hidden name, keeps
//   an earlier file of the take's name as previous/STEM/N.wav in the take folder (STEM the
//   name less ".wav", N one more than the highest there, so the highest is the newest) and
//   then renames the new file over the take's name in one step. The folders whose names
//   changed are synced to the disk with the file's next sync, on the thread that writes it,
//   so the take's name survives a power cut with its first sound.
// - the new file is locked (flock) while it is open, and the hidden files that takes killed
//   before they took their name left in the folder go when the next take there starts (see
//   RemoveLeftoverTakeFiles).
// Deleting it completes the file, removes it when it never took the name, and releases the
// name; any thread may delete it.
class CTakeFile : public CWaveFile {
public:
    // fileName: the take's file, ".wav" included.
    CTakeFile(const QString& fileName, const WAVEFORMATEX* format);
    ~CTakeFile() override;

    // Why the file could not be made (IsOK false) or could not take its name.
    QString FailureText() const { return m_strFailure; }
    // Puts the new file under the take's name, keeping an earlier file first. On false
    // nothing changed but the failure text.
    bool TakeTheName();

private:
    // Where an earlier file of the name was linked: folder (open, or -1) and name in it.
    struct KeptTake {
        int folder = -1;
        QByteArray name;
    };

    void Prepare();
    int CreateNewFile();
    bool NameTheNewFile();
    bool KeepEarlierTake(KeptTake* kept);
    void RemoveEmptyKeptFolders();
    // The take's file name less ".wav": the name of its folder in previous/.
    QByteArray Stem() const;
    void Fail(const QString& what, int error);
    void FailToWrite(int error);

    QString m_strFileName;
    QByteArray m_name;          // the take's file name in its folder
    int m_nUnnamed = -1;        // the new file while it has no name
    QByteArray m_temporaryName; // the new file's name until it takes the take's name
    int m_nFolder = -1;
    std::optional<CTakeNameLock> m_lock;
    bool m_bNamed = false;
    QString m_strFailure;
};

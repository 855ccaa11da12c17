#pragma once

#include "audio/TakeOutcome.h"
#include "check/CVerdictCache.h"
#include "check/TakeVerdict.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

// The verdicts of the takes, by the take file's path. A take is judged on a worker thread, so
// the user interface never waits for it; Judged tells the main thread when a verdict is in.
// The verdicts come from the take folder's verdict cache (CVerdictCache), as `--check` and
// `--manifest` have them, so a take is read once for as long as it stays as it is.
//  - The takes that ended in this session keep what only the capture knows: the sound it
//    lost and how late the take began (Find). A new take of a path replaces its verdict.
//  - The marks of the lists take the verdict of any take file in a take folder (MarkVerdict),
//    as far as it is known; each time a row asks, a worker looks at the file again, so the
//    cache is read and the takes opened only there, never while the list is drawn.
class CTakeVerdicts : public QObject {
    Q_OBJECT

public:
    static CTakeVerdicts& Shared();

    // Judges the complete take file of outcome (its fileName, ".wav" included); the verdict
    // keeps what only the capture knows: the sound it lost and how late the take began.
    // Main thread.
    void Judge(const TakeOutcome& outcome);
    // The verdict of the take at path that ended in this session, or null while there is none
    // (none ended here yet, or it is still being judged). Main thread.
    const TakeVerdict* Find(const QString& path) const;
    // The verdict of the take file at path as far as it is known, read from memory alone:
    // that of Find while the file is the one judged, else the cached one. Each call has a
    // worker look at the file again (at most one at a time for a path), which reads the
    // folder's cache and judges the file when it changed; Judged tells when the verdict
    // changed. Null while there is none yet and for a file that cannot be judged. Main thread.
    const TakeVerdict* MarkVerdict(const QString& path);
    // The verdict cache of the take folder that the marks use, for others to share; getting
    // it reads nothing. Any thread may use it; main thread to get it.
    std::shared_ptr<CVerdictCache> FolderVerdicts(const QString& folder);
    // Forgets every verdict, as a new session begins.
    void Clear();

signals:
    void Judged(const QString& path);

private:
    // A verdict, or none for a file that cannot be judged, and the state of the file then.
    struct FileVerdict {
        CVerdictCache::FileKey key;
        std::optional<TakeVerdict> verdict;
    };
    struct FolderCache;

    std::shared_ptr<FolderCache> CacheOfFolder(const QString& folder);
    // The cache of the folder of the take file at path, counted as in use by one more job.
    std::shared_ptr<FolderCache> CacheOf(const QString& path);
    void LookUp(const QString& path);

    std::map<QString, TakeVerdict> m_verdicts;
    std::map<QString, unsigned> m_pending; // the newest judgement asked for, by path
    unsigned m_nJudgements = 0;
    std::map<QString, FileVerdict> m_marks;
    QSet<QString> m_lookingUp;
    std::map<QString, std::shared_ptr<FolderCache>> m_caches; // by take folder
};

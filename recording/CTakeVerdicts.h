#pragma once

#include "audio/TakeOutcome.h"
#include "check/CVerdictCache.h"
#include "check/TakeOverview.h"
#include "check/TakeVerdict.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The verdicts of the takes of one session, by the take file's path; the session owns it and
// hands it to its lists' marks. A take is judged on a worker thread, so the user interface
// never waits for it; Judged tells the main thread when a verdict is in. A worker that ends
// after the store is gone hands its verdict to no one.
// The verdicts come from the take folder's verdict cache (CVerdictCache), as `--check` and
// `--manifest` have them, so a take is read once for as long as it stays as it is.
//  - The takes that ended in this session keep what only the capture knows: the sound it
//    lost and how late the take began (Find). A new take of a path replaces its verdict.
//  - The marks of the lists take the verdict of any take file in a take folder (MarkVerdict),
//    as far as it is known: a worker looks at a file the first time a row asks and again each
//    time the folder's watch says it changed (Recheck), so the cache is read and the takes
//    opened only there, and drawing a row reads what is in memory alone.
class CTakeVerdicts : public QObject {
    Q_OBJECT

public:
    CTakeVerdicts();
    ~CTakeVerdicts() override;

    // Judges the complete take file of outcome (its fileName, ".wav" included); the verdict
    // keeps what only the capture knows: the sound it lost and how late the take began.
    // Main thread.
    void Judge(const TakeOutcome& outcome);
    // The verdict of the take at path that ended in this session, or null while there is none
    // (none ended here yet, or it is still being judged). Main thread.
    const TakeVerdict* Find(const QString& path) const;
    // The verdict of the take file at path as far as it is known, read from memory alone:
    // that of Find while the file is the one judged, else the cached one. The first call for
    // a path has a worker look at the file, which reads the folder's cache and judges the
    // file when it changed; Judged tells when the verdict changed. Null while there is none
    // yet and for a file that cannot be judged. Main thread.
    const TakeVerdict* MarkVerdict(const QString& path);
    // The file at path may have changed: a verdict known of it is looked at again on a worker
    // (once more after a look still running); a path never asked for is left until it is.
    // Main thread.
    void Recheck(const QString& path);
    // The verdict cache of the take folder that the marks use, for others to share; getting
    // it reads nothing. Any thread may use it; main thread to get it.
    std::shared_ptr<CVerdictCache> FolderVerdicts(const QString& folder);
    // Reads the take file at path on a worker, judging it as MarkVerdict's look does, and
    // makes its overview in the same pass; OverviewReady hands it over, null when there is no
    // take there or it cannot be read. Only the newest request is answered. Main thread.
    void Overview(const QString& path);
    // Forgets every verdict, as a new session begins.
    void Clear();

signals:
    void Judged(const QString& path);
    void OverviewReady(const QString& path, std::shared_ptr<const TakeOverview> overview);

private:
    // A verdict, or none for a file that cannot be judged, and the state of the file then.
    struct FileVerdict {
        CVerdictCache::FileKey key;
        std::optional<TakeVerdict> verdict;
    };
    struct FolderCache;
    struct Inbox;

    // Runs deliver with this store on the main thread, from a worker, unless the store is
    // gone by then.
    static void Deliver(const std::shared_ptr<Inbox>& inbox,
                        std::function<void(CTakeVerdicts&)> deliver);

    std::shared_ptr<FolderCache> CacheOfFolder(const QString& folder);
    // The cache of the folder of the take file at path, counted as in use by one more job.
    std::shared_ptr<FolderCache> CacheOf(const QString& path);
    void LookUp(const QString& path);
    void OnLookedUp(const QString& path, const FileVerdict& judged);

    std::shared_ptr<Inbox> m_pInbox;

    std::map<QString, TakeVerdict> m_verdicts;
    std::map<QString, unsigned> m_pending; // the newest judgement asked for, by path
    unsigned m_nJudgements = 0;
    unsigned m_nOverviewsAsked = 0;
    std::map<QString, FileVerdict> m_marks;
    QSet<QString> m_lookingUp;
    QSet<QString> m_lookAgain;                                // changed while being looked at
    std::map<QString, std::shared_ptr<FolderCache>> m_caches; // by take folder
};

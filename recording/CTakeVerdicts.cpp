#include "recording/CTakeVerdicts.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <atomic>
#include <mutex>

// One take folder's cache, shared with the workers that judge its takes; the last of a burst
// of them to finish writes it back, so a list that asks for many verdicts at once writes the
// file once.
struct CTakeVerdicts::FolderCache {
    explicit FolderCache(const QString& folder) : cache(folder) {}

    // The verdict on the file at path, which is in the folder; none when it cannot be judged.
    // With overview, the file's overview is made in the same pass.
    FileVerdict Judge(const QString& path, TakeOverview* overview = nullptr) {
        FileVerdict judged;
        TakeVerdict verdict;
        QString error;
        if (cache.Verdict(QFileInfo(path).fileName(), &verdict, &error, &judged.key, overview) ==
            CVerdictCache::Lookup::Judged) {
            judged.verdict = verdict;
        }
        if (--running == 0) {
            cache.Save();
        }
        return judged;
    }

    CVerdictCache cache;
    std::atomic<int> running{0};
};

// Where the workers hand their verdicts in: it names the store while the store lives, and
// the store's destructor clears it under the lock, so no worker posts to a store being taken
// apart; what was posted before goes with the store's posted events.
struct CTakeVerdicts::Inbox {
    std::mutex mutex;
    CTakeVerdicts* verdicts;
};

CTakeVerdicts::CTakeVerdicts() : m_pInbox(std::make_shared<Inbox>()) {
    m_pInbox->verdicts = this;
}

CTakeVerdicts::~CTakeVerdicts() {
    const std::lock_guard lock(m_pInbox->mutex);
    m_pInbox->verdicts = nullptr;
}

void CTakeVerdicts::Deliver(const std::shared_ptr<Inbox>& inbox,
                            std::function<void(CTakeVerdicts&)> deliver) {
    const std::lock_guard lock(inbox->mutex);
    if (CTakeVerdicts* self = inbox->verdicts) {
        QMetaObject::invokeMethod(
            self, [self, deliver = std::move(deliver)] { deliver(*self); }, Qt::QueuedConnection);
    }
}

// One cache for a folder however its path is written, so that no two write over each other.
std::shared_ptr<CTakeVerdicts::FolderCache> CTakeVerdicts::CacheOfFolder(const QString& folder) {
    std::shared_ptr<FolderCache>& cache = m_caches[QDir::cleanPath(QDir(folder).absolutePath())];
    if (!cache) {
        cache = std::make_shared<FolderCache>(folder);
    }
    return cache;
}

std::shared_ptr<CTakeVerdicts::FolderCache> CTakeVerdicts::CacheOf(const QString& path) {
    std::shared_ptr<FolderCache> cache = CacheOfFolder(QFileInfo(path).path());
    ++cache->running;
    return cache;
}

std::shared_ptr<CVerdictCache> CTakeVerdicts::FolderVerdicts(const QString& folder) {
    const std::shared_ptr<FolderCache> cache = CacheOfFolder(folder);
    return std::shared_ptr<CVerdictCache>(cache, &cache->cache);
}

void CTakeVerdicts::Judge(const TakeOutcome& outcome) {
    const QString path = outcome.fileName;
    m_verdicts.erase(path);
    const unsigned judgement = ++m_nJudgements;
    m_pending[path] = judgement;
    const std::shared_ptr<Inbox> inbox = m_pInbox;
    const double lostSeconds = outcome.lostSeconds;
    const double lateStartSeconds = outcome.lateStartSeconds;
    const std::shared_ptr<FolderCache> cache = CacheOf(path);
    QThreadPool::globalInstance()->start([=] {
        FileVerdict judged = cache->Judge(path);
        if (!judged.verdict) {
            return; // the file went away meanwhile: nothing to say of it
        }
        judged.verdict->lostSeconds = lostSeconds;
        judged.verdict->lateStartSeconds = lateStartSeconds;
        Deliver(inbox, [path, judged, judgement](CTakeVerdicts& self) {
            const auto pending = self.m_pending.find(path);
            if (pending == self.m_pending.end() || pending->second != judgement) {
                return; // a newer take of the path is being judged
            }
            self.m_pending.erase(pending);
            self.m_verdicts[path] = *judged.verdict;
            self.m_marks[path] = judged;
            emit self.Judged(path);
        });
    });
}

const TakeVerdict* CTakeVerdicts::Find(const QString& path) const {
    const auto found = m_verdicts.find(path);
    return found == m_verdicts.end() ? nullptr : &found->second;
}

// Paints read only what is known: a file is looked at on a worker thread the first time a row
// asks for it, and again only when the folder's watch tells of a change (Recheck).
const TakeVerdict* CTakeVerdicts::MarkVerdict(const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    const auto found = m_marks.find(path);
    if (found == m_marks.end()) {
        if (!m_pending.contains(path) && !m_lookingUp.contains(path)) {
            LookUp(path);
        }
        return nullptr;
    }
    return found->second.verdict ? &*found->second.verdict : nullptr;
}

void CTakeVerdicts::Recheck(const QString& path) {
    if (m_lookingUp.contains(path)) {
        m_lookAgain.insert(path);
    } else if (m_marks.contains(path) && !m_pending.contains(path)) {
        LookUp(path);
    }
}

void CTakeVerdicts::LookUp(const QString& path) {
    m_lookingUp.insert(path);
    const std::shared_ptr<Inbox> inbox = m_pInbox;
    const std::shared_ptr<FolderCache> cache = CacheOf(path);
    QThreadPool::globalInstance()->start([inbox, path, cache] {
        const FileVerdict judged = cache->Judge(path);
        Deliver(inbox, [path, judged](CTakeVerdicts& self) { self.OnLookedUp(path, judged); });
    });
}

void CTakeVerdicts::Overview(const QString& path) {
    const unsigned asked = ++m_nOverviewsAsked;
    const std::shared_ptr<Inbox> inbox = m_pInbox;
    const std::shared_ptr<FolderCache> cache = CacheOf(path);
    QThreadPool::globalInstance()->start([inbox, path, cache, asked] {
        auto overview = std::make_shared<TakeOverview>();
        if (!cache->Judge(path, overview.get()).verdict) {
            overview.reset(); // no take there, or one that cannot be read
        }
        Deliver(inbox, [path, overview, asked](CTakeVerdicts& self) {
            if (asked == self.m_nOverviewsAsked) {
                emit self.OverviewReady(path, overview);
            }
        });
    });
}

void CTakeVerdicts::OnLookedUp(const QString& path, const FileVerdict& judged) {
    m_lookingUp.remove(path);
    if (m_pending.contains(path)) {
        m_lookAgain.remove(path);
        return; // a take of the path is being judged
    }
    const auto known = m_marks.find(path);
    const bool same = known != m_marks.end() && known->second.key == judged.key &&
                      known->second.verdict.has_value() == judged.verdict.has_value();
    m_marks[path] = judged;
    if (m_lookAgain.remove(path)) {
        LookUp(path); // the file changed while it was looked at
    }
    if (!same) {
        emit Judged(path);
    }
}

void CTakeVerdicts::Clear() {
    m_verdicts.clear();
    m_pending.clear();
    m_marks.clear();
    m_lookAgain.clear();
}

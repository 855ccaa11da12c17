#include "recording/CTakeVerdicts.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <atomic>

// One take folder's cache, shared with the workers that judge its takes; the last of a burst
// of them to finish writes it back, so a list that asks for many verdicts at once writes the
// file once.
struct CTakeVerdicts::FolderCache {
    explicit FolderCache(const QString& folder) : cache(folder) {}

    // The verdict on the file at path, which is in the folder; none when it cannot be judged.
    FileVerdict Judge(const QString& path) {
        FileVerdict judged;
        TakeVerdict verdict;
        QString error;
        if (cache.Verdict(QFileInfo(path).fileName(), &verdict, &error, &judged.key) ==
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

CTakeVerdicts& CTakeVerdicts::Shared() {
    static CTakeVerdicts verdicts;
    return verdicts;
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
    CTakeVerdicts* self = this; // lives as long as the program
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
        QMetaObject::invokeMethod(
            self,
            [self, path, judged, judgement] {
                const auto pending = self->m_pending.find(path);
                if (pending == self->m_pending.end() || pending->second != judgement) {
                    return; // a newer take of the path is being judged
                }
                self->m_pending.erase(pending);
                self->m_verdicts[path] = *judged.verdict;
                self->m_marks[path] = judged;
                emit self->Judged(path);
            },
            Qt::QueuedConnection);
    });
}

const TakeVerdict* CTakeVerdicts::Find(const QString& path) const {
    const auto found = m_verdicts.find(path);
    return found == m_verdicts.end() ? nullptr : &found->second;
}

// Paints read only what is known: whether the file is still the one judged is found out on a
// worker thread, which tells the main thread only when it is not.
const TakeVerdict* CTakeVerdicts::MarkVerdict(const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    if (!m_pending.contains(path) && !m_lookingUp.contains(path)) {
        LookUp(path);
    }
    const auto found = m_marks.find(path);
    return found != m_marks.end() && found->second.verdict ? &*found->second.verdict : nullptr;
}

void CTakeVerdicts::LookUp(const QString& path) {
    m_lookingUp.insert(path);
    CTakeVerdicts* self = this;
    const std::shared_ptr<FolderCache> cache = CacheOf(path);
    QThreadPool::globalInstance()->start([self, path, cache] {
        const FileVerdict judged = cache->Judge(path);
        QMetaObject::invokeMethod(
            self,
            [self, path, judged] {
                self->m_lookingUp.remove(path);
                if (self->m_pending.contains(path)) {
                    return; // a take of the path is being judged
                }
                const auto known = self->m_marks.find(path);
                if (known != self->m_marks.end() && known->second.key == judged.key &&
                    known->second.verdict.has_value() == judged.verdict.has_value()) {
                    return; // the same file as before
                }
                self->m_marks[path] = judged;
                emit self->Judged(path);
            },
            Qt::QueuedConnection);
    });
}

void CTakeVerdicts::Clear() {
    m_verdicts.clear();
    m_pending.clear();
    m_marks.clear();
}

#include "recording/CTakeVerdicts.h"

#include "check/CTakeAnalyzer.h"

#include <QThreadPool>

CTakeVerdicts& CTakeVerdicts::Shared() {
    static CTakeVerdicts verdicts;
    return verdicts;
}

void CTakeVerdicts::Judge(const TakeOutcome& outcome) {
    const QString path = outcome.fileName;
    m_verdicts.erase(path);
    const unsigned judgement = ++m_nJudgements;
    m_pending[path] = judgement;
    CTakeVerdicts* self = this; // lives as long as the program
    const double lostSeconds = outcome.lostSeconds;
    const double lateStartSeconds = outcome.lateStartSeconds;
    QThreadPool::globalInstance()->start([self, path, lostSeconds, lateStartSeconds, judgement] {
        TakeVerdict verdict;
        QString error;
        if (!CTakeAnalyzer::JudgeFile(path, &verdict, &error)) {
            return; // the file went away meanwhile: nothing to say of it
        }
        verdict.lostSeconds = lostSeconds;
        verdict.lateStartSeconds = lateStartSeconds;
        QMetaObject::invokeMethod(
            self,
            [self, path, verdict, judgement] {
                const auto pending = self->m_pending.find(path);
                if (pending == self->m_pending.end() || pending->second != judgement) {
                    return; // a newer take of the path is being judged
                }
                self->m_pending.erase(pending);
                self->m_verdicts[path] = verdict;
                emit self->Judged(path);
            },
            Qt::QueuedConnection);
    });
}

const TakeVerdict* CTakeVerdicts::Find(const QString& path) const {
    const auto found = m_verdicts.find(path);
    return found == m_verdicts.end() ? nullptr : &found->second;
}

void CTakeVerdicts::Clear() {
    m_verdicts.clear();
    m_pending.clear();
}

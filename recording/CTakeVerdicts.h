#pragma once

#include "audio/TakeOutcome.h"
#include "check/TakeVerdict.h"

#include <QObject>
#include <QString>

#include <map>

// The verdicts of the takes that ended in this session, by the take file's path. A take is
// judged on a worker thread when its file is complete, so the user interface never waits
// for it; Judged tells the main thread when a verdict is in. A new take of a path replaces
// its verdict.
class CTakeVerdicts : public QObject {
    Q_OBJECT

public:
    static CTakeVerdicts& Shared();

    // Judges the complete take file of outcome (its fileName, ".wav" included); the verdict
    // keeps what only the capture knows: the sound it lost and how late the take began.
    // Main thread.
    void Judge(const TakeOutcome& outcome);
    // The verdict of the take at path, or null while there is none (none ended here yet, or
    // it is still being judged). Main thread.
    const TakeVerdict* Find(const QString& path) const;
    // Forgets every verdict, as a new session begins.
    void Clear();

signals:
    void Judged(const QString& path);

private:
    std::map<QString, TakeVerdict> m_verdicts;
    std::map<QString, unsigned> m_pending; // the newest judgement asked for, by path
    unsigned m_nJudgements = 0;
};

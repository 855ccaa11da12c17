/*
 * Keeps a running total of take lengths by applying differences, one take at a time. Follow starts
 * it at zero and adds the takes present, without emitting changed. After that, signals from the
 * watch and the verdict store lead to Update, and changed goes out only if a length differs.
 */
#include "recording/CRecordedTime.h"

#include "check/TakeVerdict.h"
#include "recording/CTakeFolderWatch.h"
#include "recording/CTakeVerdicts.h"
#include "wave/TakeName.h"

#include <QFile>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;

} // namespace

CRecordedTime::CRecordedTime(CTakeVerdicts& verdicts, QObject* parent)
    : QObject(parent), m_verdicts(verdicts) {
    connect(&m_verdicts, &CTakeVerdicts::Judged, this, &CRecordedTime::OnJudged);
}

QString CRecordedTime::Text(double seconds) {
    if (seconds < kSecondsPerMinute) {
        return QStringLiteral("%1\u00A0s").arg(seconds, 0, 'f', 1);
    }
    // 90 seconds give 1.5 min, 4500 give 1.25 h.
    if (seconds < kSecondsPerHour) {
        return QStringLiteral("%1\u00A0min").arg(seconds / kSecondsPerMinute, 0, 'f', 1);
    }
    return QStringLiteral("%1\u00A0h").arg(seconds / kSecondsPerHour, 0, 'f', 2);
}

void CRecordedTime::Follow(std::shared_ptr<CTakeFolderWatch> watch) {
    if (watch == m_pWatch) {
        return;
    }
    // Still connected, the old folder's changes would be counted against the new one.
    if (m_pWatch) {
        disconnect(m_pWatch.get(), nullptr, this, nullptr);
    }
    m_pWatch = std::move(watch);
    m_seconds.clear();
    m_total = 0;
    if (!m_pWatch) {
        return;
    }
    connect(m_pWatch.get(), &CTakeFolderWatch::takesChanged, this, &CRecordedTime::OnTakesChanged);
    for (const QByteArray& file : m_pWatch->Present()) {
        Update(QFile::decodeName(file));
    }
}

bool CRecordedTime::Update(const QString& name) {
    const double before = m_seconds.value(name, 0);
    // A take gone or not yet judged keeps no entry and counts as 0; one that goes from 3 to 5
    // seconds adds 2.
    m_seconds.remove(name);
    const TakeVerdict* verdict =
        m_pWatch->IsDone(name)
            ? m_verdicts.MarkVerdict(TakeName(m_pWatch->Folder(), name).FilePath())
            : nullptr;
    const double now = verdict ? verdict->seconds : 0;
    if (verdict) {
        m_seconds.insert(name, now);
    }
    m_total += now - before;
    return now != before;
}

void CRecordedTime::OnTakesChanged(const QStringList& names) {
    bool changedAny = false;
    for (const QString& name : names) {
        // Update stands first, or the names after the first change would be skipped.
        changedAny = Update(name) || changedAny;
    }
    if (changedAny) {
        emit changed();
    }
}

// A verdict of a take in the folder came in: its length may be known now.
void CRecordedTime::OnJudged(const QString& path) {
    if (!m_pWatch) {
        return;
    }
    const TakeName take = TakeName::OfFile(path);
    // Verdicts on takes of other folders are left out of the sum.
    if (take.Folder() == m_pWatch->Folder() && Update(take.Stem())) {
        emit changed();
    }
}

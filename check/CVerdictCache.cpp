#include "check/CVerdictCache.h"

#include "check/CTakeAnalyzer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("sonimer take verdicts 1");
const QByteArray kChecksumTag = QByteArrayLiteral("sha256 ");
constexpr char kLockFolder[] = ".recording";
constexpr int kFields = 9;

QByteArray ChecksumOf(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// A level as text that reads back to the same double, −∞ included.
QByteArray NumberText(double value) {
    return std::isinf(value) ? QByteArrayLiteral("-inf") : QByteArray::number(value, 'g', 17);
}

bool ReadNumber(const QByteArray& text, double* value) {
    if (text == "-inf") {
        *value = -std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// The findings that are yes or no, one bit each.
unsigned FlagsOf(const TakeVerdict& verdict) {
    const bool flags[] = {verdict.empty,    verdict.noInput,      verdict.silenceOnly,
                          verdict.tooQuiet, verdict.startsCutOff, verdict.endsCutOff,
                          verdict.noisy};
    unsigned bits = 0;
    for (unsigned i = 0; i < std::size(flags); ++i) {
        bits |= unsigned(flags[i]) << i;
    }
    return bits;
}

void SetFlags(TakeVerdict& verdict, unsigned bits) {
    bool* flags[] = {&verdict.empty,    &verdict.noInput,      &verdict.silenceOnly,
                     &verdict.tooQuiet, &verdict.startsCutOff, &verdict.endsCutOff,
                     &verdict.noisy};
    for (unsigned i = 0; i < std::size(flags); ++i) {
        *flags[i] = (bits >> i) & 1;
    }
}

constexpr unsigned kAllFlags = (1u << 7) - 1;

} // namespace

CVerdictCache::CVerdictCache(const QString& folder) : m_strFolder(folder) {
    if (!Load()) {
        // Damaged: nothing of it is trusted, and the next save writes it anew.
        m_entries.clear();
        m_bChanged = true;
    }
}

bool CVerdictCache::KeyOf(const QString& path, FileKey* key) {
    return KeyOfFile(QFile::encodeName(path), key);
}

bool CVerdictCache::KeyOfFile(const QByteArray& path, FileKey* key) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    key->size = info.st_size;
    key->modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return true;
}

QByteArray CVerdictCache::PathOf(const QString& name) const {
    return QFile::encodeName(m_strFolder + u'/' + name);
}

CVerdictCache::Lookup CVerdictCache::Verdict(const QString& name, TakeVerdict* verdict,
                                             QString* error) {
    const QByteArray fileName = QFile::encodeName(name);
    const QByteArray path = PathOf(name);
    FileKey before;
    if (!KeyOfFile(path, &before)) {
        return Lookup::Missing;
    }
    {
        const std::lock_guard lock(m_mutex);
        const auto kept = m_entries.find(fileName);
        if (kept != m_entries.end() && kept->second.key == before) {
            *verdict = kept->second.verdict;
            return Lookup::Judged;
        }
    }
    if (!CTakeAnalyzer::JudgeFile(QFile::decodeName(path), verdict, error)) {
        return Lookup::Unreadable;
    }
    // A file that changed while it was read (a take still being written) is judged again
    // next time.
    FileKey after;
    if (KeyOfFile(path, &after) && after == before) {
        const std::lock_guard lock(m_mutex);
        m_entries[fileName] = {before, *verdict};
        m_bChanged = true;
    }
    return Lookup::Judged;
}

// The cache file: its first line, one line per file (the name percent-encoded, its size, its
// modification time in nanoseconds, the measures and the findings, separated by tabs) and
// last the SHA-256 of all that.
bool CVerdictCache::Load() {
    QFile file(m_strFolder + u'/' + QLatin1StringView(kCacheFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return !file.exists(); // no cache yet is no damage
    }
    const QByteArray text = file.readAll();
    const qsizetype checksumAt = text.lastIndexOf('\n' + kChecksumTag) + 1;
    if (checksumAt <= 0 || !text.endsWith('\n') ||
        text.mid(checksumAt + kChecksumTag.size()).chopped(1) !=
            ChecksumOf(text.left(checksumAt))) {
        return false;
    }
    const QList<QByteArray> lines = text.left(checksumAt - 1).split('\n');
    if (lines.first() != kFirstLine) {
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!ParseLine(lines[i])) {
            return false;
        }
    }
    return true;
}

bool CVerdictCache::ParseLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != kFields) {
        return false;
    }
    Entry entry;
    bool sizeOk = false;
    bool timeOk = false;
    bool runsOk = false;
    bool flagsOk = false;
    entry.key.size = fields[1].toLongLong(&sizeOk);
    entry.key.modifiedNs = fields[2].toLongLong(&timeOk);
    TakeVerdict& verdict = entry.verdict;
    verdict.clippedRuns = fields[7].toULongLong(&runsOk);
    const unsigned flags = fields[8].toUInt(&flagsOk);
    if (!sizeOk || !timeOk || !runsOk || !flagsOk || flags > kAllFlags || fields[0].isEmpty() ||
        !ReadNumber(fields[3], &verdict.seconds) || !ReadNumber(fields[4], &verdict.peakDb) ||
        !ReadNumber(fields[5], &verdict.rmsDb) || !ReadNumber(fields[6], &verdict.noiseFloorDb)) {
        return false;
    }
    SetFlags(verdict, flags);
    m_entries[QByteArray::fromPercentEncoding(fields[0])] = entry;
    return true;
}

QByteArray CVerdictCache::Text() const {
    QByteArray text = kFirstLine + '\n';
    for (const auto& [name, entry] : m_entries) {
        const TakeVerdict& verdict = entry.verdict;
        const QList<QByteArray> fields{name.toPercentEncoding(),
                                       QByteArray::number(entry.key.size),
                                       QByteArray::number(entry.key.modifiedNs),
                                       NumberText(verdict.seconds),
                                       NumberText(verdict.peakDb),
                                       NumberText(verdict.rmsDb),
                                       NumberText(verdict.noiseFloorDb),
                                       QByteArray::number(verdict.clippedRuns),
                                       QByteArray::number(FlagsOf(verdict))};
        text += fields.join('\t') + '\n';
    }
    return text + kChecksumTag + ChecksumOf(text) + '\n';
}

bool CVerdictCache::Save() {
    const std::lock_guard lock(m_mutex);
    if (!m_bChanged) {
        return true;
    }
    std::erase_if(m_entries, [this](const auto& entry) {
        FileKey key;
        return !KeyOfFile(QFile::encodeName(m_strFolder) + '/' + entry.first, &key);
    });
    // The cache goes beside the recording locks, never through a link to somewhere else.
    const QString lockFolder = m_strFolder + u'/' + QLatin1StringView(kLockFolder);
    QDir().mkdir(lockFolder);
    if (QFileInfo(lockFolder).isSymLink()) {
        return false;
    }
    // Not synced to the disk: a sync would hold up the takes being written meanwhile, and a
    // file that a crash cut short fails its checksum and is written anew.
    QTemporaryFile file(lockFolder + QStringLiteral("/verdicts.XXXXXX"));
    const QByteArray text = Text();
    if (!file.open() || file.write(text) != text.size() || !file.flush() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther) ||
        ::rename(
            QFile::encodeName(file.fileName()).constData(),
            QFile::encodeName(m_strFolder + u'/' + QLatin1StringView(kCacheFile)).constData()) !=
            0) {
        return false;
    }
    file.setAutoRemove(false); // it is the cache file now
    m_bChanged = false;
    return true;
}

#include "check/CVerdictCache.h"

#include "check/CTakeAnalyzer.h"
#include "platform/RegularFile.h"
#include "wave/FolderEntries.h"
#include "wave/TakeName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number goes up whenever an entry's fields change: a cache of an earlier number is
// rebuilt, never read with the new meaning.
const QByteArray kFirstLine = QByteArrayLiteral("sonimer take verdicts 3");
const QByteArray kChecksumTag = QByteArrayLiteral("sha256 ");
constexpr char kLockFolder[] = ".recording";
constexpr int kFields = 13;
constexpr int kRangesField = 12;
// The longest of an entry's fields but its name: a 64-bit number, or a level as NumberText
// writes it ("-1.2345678901234567e-308").
constexpr qint64 kLongestField = 24;
// The longest list of places: each a kind, a colon, two 64-bit numbers with a dash between
// them and a comma.
constexpr qint64 kLongestRanges = qint64(TakeVerdict::kMaxRanges) * (1 + 1 + 20 + 1 + 20 + 1);
// The longest line of one file: its name percent-encoded, the places, the other fields, a
// tab between each two and the line's end.
constexpr qint64 kLongestEntry =
    3 * NAME_MAX + kLongestRanges + (kFields - 2) * kLongestField + kFields;
// The first line and the checksum line.
constexpr qint64 kLongestFrame = 64 + 7 + 64 + 2;

std::int64_t Nanoseconds(const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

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
constexpr int kRangeKinds = int(FindingRange::Kind::noInput) + 1;

// The places of the findings as "KIND:FIRST-END,...", "-" for none.
QByteArray RangesText(const std::vector<FindingRange>& ranges) {
    QList<QByteArray> places;
    for (const FindingRange& range : ranges) {
        places << QByteArray::number(int(range.kind)) + ':' + QByteArray::number(range.first) +
                      '-' + QByteArray::number(range.end);
    }
    return places.isEmpty() ? QByteArrayLiteral("-") : places.join(',');
}

// Only what RangesText writes: at most kMaxRanges places, each of a known kind and not ending
// before it begins.
bool ReadRanges(const QByteArray& text, std::vector<FindingRange>* ranges) {
    if (text == "-") {
        return true;
    }
    const QList<QByteArray> places = text.split(',');
    if (places.size() > qsizetype(TakeVerdict::kMaxRanges)) {
        return false;
    }
    for (const QByteArray& place : places) {
        const qsizetype colon = place.indexOf(':');
        const qsizetype dash = place.indexOf('-');
        bool ok[3] = {};
        const int kind = place.left(colon).toInt(&ok[0]);
        const std::uint64_t first = place.mid(colon + 1, dash - colon - 1).toULongLong(&ok[1]);
        const std::uint64_t end = place.mid(dash + 1).toULongLong(&ok[2]);
        if (colon != 1 || dash < colon || !ok[0] || !ok[1] || !ok[2] || kind < 0 ||
            kind >= kRangeKinds || end < first) {
            return false;
        }
        ranges->push_back({FindingRange::Kind(kind), first, end});
    }
    return true;
}

} // namespace

CVerdictCache::CVerdictCache(const QString& folder) : m_strFolder(folder) {}

void CVerdictCache::LoadOnce() {
    if (std::exchange(m_bLoaded, true)) {
        return;
    }
    if (!Load()) {
        // Damaged: nothing of it is trusted, and the next save writes it anew.
        m_entries.clear();
        m_bChanged = true;
    }
}

// Opened, not only looked at, so that a take that cannot be read now is not taken as judged.
CVerdictCache::Lookup CVerdictCache::KeyOfFile(const QByteArray& path, FileKey* key,
                                               QString* error) {
    struct stat info {};
    const int fd = OpenRegularFile(path, 0, &info);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == kNotARegularFile) {
            return Lookup::Missing;
        }
        *error = OpenErrorText(errno);
        return Lookup::Unreadable;
    }
    ::close(fd);
    *key = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), info.st_size,
            Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
    return Lookup::Judged;
}

QByteArray CVerdictCache::PathOf(const QString& name) const {
    return QFile::encodeName(m_strFolder + u'/' + name);
}

CVerdictCache::Lookup CVerdictCache::Verdict(const QString& name, TakeVerdict* verdict,
                                             QString* error, FileKey* key, TakeOverview* overview) {
    const QByteArray fileName = QFile::encodeName(name);
    const QByteArray path = PathOf(name);
    FileKey before;
    if (const Lookup found = KeyOfFile(path, &before, error); found != Lookup::Judged) {
        return found;
    }
    if (key) {
        *key = before;
    }
    // An overview needs the samples, so the file is read whatever the cache holds.
    if (!overview) {
        const std::lock_guard lock(m_mutex);
        LoadOnce();
        const auto kept = m_entries.find(fileName);
        if (kept != m_entries.end() && kept->second.key == before) {
            *verdict = kept->second.verdict;
            return Lookup::Judged;
        }
    }
    if (!CTakeAnalyzer::JudgeFile(QFile::decodeName(path), verdict, error, overview)) {
        return Lookup::Unreadable;
    }
    // A file that changed while it was read (a take still being written) is judged again
    // next time.
    FileKey after;
    QString ignored;
    if (KeyOfFile(path, &after, &ignored) == Lookup::Judged && after == before) {
        const std::lock_guard lock(m_mutex);
        LoadOnce();
        m_entries[fileName] = {before, *verdict};
        m_bChanged = true;
    }
    return Lookup::Judged;
}

// The cache file: its first line, one line per file (the name percent-encoded, its device,
// inode, size, modification and status-change times in nanoseconds, the measures and the
// findings and where they lie, separated by tabs) and last the SHA-256 of all that.
bool CVerdictCache::Load() {
    QByteArray text;
    if (!ReadCacheFile(&text)) {
        return false;
    }
    if (text.isNull()) {
        return true; // no cache yet is no damage
    }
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

// The cache file's bytes (null when there is none), read only from a regular file, never
// through a link, a FIFO or a device planted under its name, and only when it is no longer
// than the folder's takes could make it; false when it is anything else.
bool CVerdictCache::ReadCacheFile(QByteArray* text) const {
    struct stat info {};
    const int fd = OpenRegularFile(
        QFile::encodeName(m_strFolder + u'/' + QLatin1StringView(kCacheFile)), O_NOFOLLOW, &info);
    if (fd < 0) {
        return errno == ENOENT;
    }
    bool read = info.st_size <= LongestCacheFile();
    if (read) {
        text->resize(qsizetype(info.st_size));
        qsizetype got = 0;
        ssize_t part = 1;
        while (got < text->size() && part > 0) {
            part = ::read(fd, text->data() + got, std::size_t(text->size() - got));
            got += part > 0 ? qsizetype(part) : 0;
        }
        read = part >= 0;
        text->truncate(got);
    }
    ::close(fd);
    return read;
}

// One line for each name NAME.wav in the folder, whatever it is: the cache keeps no more.
qint64 CVerdictCache::LongestCacheFile() const {
    const int folder =
        ::open(QFile::encodeName(m_strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    qint64 takes = 0;
    ForEachFolderEntry(folder, [&takes](const char* name) { takes += TakeName::IsTakeFile(name); });
    if (folder >= 0) {
        ::close(folder);
    }
    return kLongestFrame + takes * kLongestEntry;
}

bool CVerdictCache::ParseLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != kFields) {
        return false;
    }
    Entry entry;
    bool ok[7] = {};
    FileKey& key = entry.key;
    key.device = fields[1].toULongLong(&ok[0]);
    key.inode = fields[2].toULongLong(&ok[1]);
    key.size = fields[3].toLongLong(&ok[2]);
    key.modifiedNs = fields[4].toLongLong(&ok[3]);
    key.changedNs = fields[5].toLongLong(&ok[4]);
    TakeVerdict& verdict = entry.verdict;
    verdict.clippedRuns = fields[10].toULongLong(&ok[5]);
    const unsigned flags = fields[11].toUInt(&ok[6]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool each) { return each; }) ||
        flags > kAllFlags || fields[0].isEmpty() || !ReadNumber(fields[6], &verdict.seconds) ||
        !ReadNumber(fields[7], &verdict.peakDb) || !ReadNumber(fields[8], &verdict.rmsDb) ||
        !ReadNumber(fields[9], &verdict.noiseFloorDb) ||
        !ReadRanges(fields[kRangesField], &verdict.ranges)) {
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
        const FileKey& key = entry.key;
        const QList<QByteArray> fields{name.toPercentEncoding(),
                                       QByteArray::number(key.device),
                                       QByteArray::number(key.inode),
                                       QByteArray::number(key.size),
                                       QByteArray::number(key.modifiedNs),
                                       QByteArray::number(key.changedNs),
                                       NumberText(verdict.seconds),
                                       NumberText(verdict.peakDb),
                                       NumberText(verdict.rmsDb),
                                       NumberText(verdict.noiseFloorDb),
                                       QByteArray::number(verdict.clippedRuns),
                                       QByteArray::number(FlagsOf(verdict)),
                                       RangesText(verdict.ranges)};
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
        QString error;
        return KeyOfFile(QFile::encodeName(m_strFolder) + '/' + entry.first, &key, &error) !=
               Lookup::Judged;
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

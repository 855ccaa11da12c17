#pragma once

#include "check/CVerdictCache.h"
#include "tests/support/SyntheticTakes.h"
#include "tests/support/VerdictCacheFile.h"
#include "tests/support/WrittenTake.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// What may be found in a take folder in place of the verdict cache the program wrote, or of a
// take the cache holds a verdict on: a FIFO, a link to an endless device and a file of
// gigabytes under the cache's name, a take replaced by a silent file of the same size and
// modification time, and a take that cannot be read now. The folder holds good.wav and
// clipped.wav and the program's cache of both before the plant.
struct PlantedVerdictInput {
    const char* name;
    std::function<void(const QString& folder)> plant;
    // The good take's verdict as a take list gives it, or null when it is left out as
    // unreadable.
    const char* goodVerdict;
    // Only a reader that file permissions stop meets it: one without root's override.
    bool needsPermissionChecks = false;
};

inline void PrintTo(const PlantedVerdictInput& input, std::ostream* out) {
    *out << input.name;
}

namespace planted_verdicts {

inline const synthetic::Samples& GoodTake() {
    static const synthetic::Samples take = synthetic::Framed(synthetic::Sine(1, -6));
    return take;
}

inline const synthetic::Samples& ClippedTake() {
    static const synthetic::Samples take = synthetic::Framed(synthetic::Sine(1, 6));
    return take;
}

// The two takes in folder, which is made, and the cache of their verdicts.
inline void MakeJudgedFolder(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteTakeFile(folder + "/good.wav", GoodTake());
    WriteTakeFile(folder + "/clipped.wav", ClippedTake());
    CVerdictCache cache(folder);
    TakeVerdict verdict;
    QString error;
    for (const char* name : {"good.wav", "clipped.wav"}) {
        ASSERT_EQ(cache.Verdict(name, &verdict, &error), CVerdictCache::Lookup::Judged);
    }
    ASSERT_TRUE(cache.Save());
}

inline QByteArray PathOf(const QString& path) {
    return QFile::encodeName(path);
}

inline void PlaceCache(const QString& folder, const std::function<int(const QByteArray&)>& make) {
    const QByteArray cache = PathOf(VerdictCacheOf(folder));
    ASSERT_EQ(::unlink(cache.constData()), 0);
    ASSERT_EQ(make(cache), 0);
}

// A silent take of the good take's size, put in its place with its modification time.
inline void ReplaceWithSilence(const QString& folder) {
    const QByteArray good = PathOf(folder + "/good.wav");
    struct stat before {};
    ASSERT_EQ(::stat(good.constData(), &before), 0);
    WriteTakeFile(folder + "/silent.tmp", synthetic::Samples(GoodTake().size(), 0));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    const QByteArray silent = PathOf(folder + "/silent.tmp");
    ASSERT_EQ(::utimensat(AT_FDCWD, silent.constData(), times, 0), 0);
    ASSERT_EQ(::rename(silent.constData(), good.constData()), 0);
}

} // namespace planted_verdicts

inline const std::vector<PlantedVerdictInput>& PlantedVerdictInputs() {
    using namespace planted_verdicts;
    static const std::vector<PlantedVerdictInput> inputs{
        {"CacheIsAFifo",
         [](const QString& folder) {
             PlaceCache(folder, [](const QByteArray& cache) { return ::mkfifo(cache, 0644); });
         },
         "ok"},
        {"CacheLinksToDevZero",
         [](const QString& folder) {
             PlaceCache(folder,
                        [](const QByteArray& cache) { return ::symlink("/dev/zero", cache); });
         },
         "ok"},
        {"CacheIsAHugeSparseFile",
         [](const QString& folder) {
             ASSERT_EQ(::truncate(PathOf(VerdictCacheOf(folder)).constData(), 3LL << 30), 0);
         },
         "ok"},
        {"TakeReplacedWithEqualSizeAndTime", ReplaceWithSilence, "silence only"},
        {"TakeMadeUnreadable",
         [](const QString& folder) {
             ASSERT_EQ(::chmod(PathOf(folder + "/good.wav").constData(), 0), 0);
         },
         nullptr, true},
    };
    return inputs;
}

// After any plant: the cache is a regular file the program wrote (anew when it failed), and it
// holds the good take as it is now.
inline void ExpectCacheRebuilt(const QString& folder, const PlantedVerdictInput& input) {
    struct stat cache {};
    ASSERT_EQ(::lstat(QFile::encodeName(VerdictCacheOf(folder)).constData(), &cache), 0);
    ASSERT_TRUE(S_ISREG(cache.st_mode));
    EXPECT_LT(cache.st_size, 4096);
    EXPECT_TRUE(ReadFileBytes(VerdictCacheOf(folder)).startsWith("sonimer take verdicts 3\n"));
    if (!input.goodVerdict) {
        return; // a take that cannot be read is judged again once it can
    }
    const QList<QByteArray> good = VerdictCacheLine(folder, "good.wav");
    struct stat take {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/good.wav").constData(), &take), 0);
    ASSERT_GT(good.size(), kCacheChangedField);
    EXPECT_EQ(
        good[kCacheChangedField],
        QByteArray::number(qint64(take.st_ctim.tv_sec) * 1'000'000'000 + take.st_ctim.tv_nsec));
}

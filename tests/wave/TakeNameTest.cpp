#include "wave/TakeName.h"
#include "wave/CTakeNameLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A take's file names its take again: its folder, its stem, and the same file.
TEST(TakeNameOfFileTest, GivesTheFolderAndTheStemOfTheFile) {
    const struct {
        const char* file;
        const char* folder;
        const char* stem;
        const char* filePath; // null: file itself
    } cases[] = {
        {"/data/day1/take01.wav", "/data/day1", "take01", nullptr},
        {"/data/day1//take01.wav", "/data/day1/", "take01", nullptr},
        {"/data/day1/提示词.wav", "/data/day1", "提示词", nullptr},
        {"/data/day1/a.b.wav", "/data/day1", "a.b", nullptr},
        {"/data/day1/.wav", "/data/day1", "", nullptr},
        {"/take01.wav", "", "take01", nullptr},
        {"take01.wav", ".", "take01", "./take01.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TakeName take = TakeName::OfFile(QString::fromUtf8(c.file));
        EXPECT_EQ(take.Folder(), QString::fromUtf8(c.folder));
        EXPECT_EQ(take.Stem(), QString::fromUtf8(c.stem));
        EXPECT_EQ(take.FilePath(), QString::fromUtf8(c.filePath ? c.filePath : c.file));
        EXPECT_EQ(take.LockName(), QFile::encodeName(take.FileName()));
    }
}

// The lock of a take is held by its name: a second lock of the same take is refused, one of
// another take in the folder is not, and the released locks leave the folder as it was.
TEST(TakeNameLockTest, HoldsTheTakesNameAndLeavesNothingBehind) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const int folder =
        ::open(QFile::encodeName(root.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    {
        const CTakeNameLock first(folder, TakeName(root.path(), "take01"));
        EXPECT_EQ(first.Error(), 0);
        const CTakeNameLock same(folder, TakeName::OfFile(root.filePath("take01.wav")));
        EXPECT_EQ(same.Error(), EWOULDBLOCK);
        const CTakeNameLock other(folder, TakeName(root.path(), "take02"));
        EXPECT_EQ(other.Error(), 0);
    }
    EXPECT_TRUE(QDir(root.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    ::close(folder);
}

} // namespace

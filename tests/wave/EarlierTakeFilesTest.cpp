#include "wave/EarlierTakeFiles.h"

#include "tests/support/FileBytes.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Only "N.wav" with N of decimal digits names an earlier take; every other file in the folder
// is left alone by the numbering.
TEST(EarlierTakeNumberTest, OnlyDecimalNumbersBeforeWavCount) {
    const struct {
        const char* fileName;
        unsigned long number;
    } cases[] = {
        {"1.wav", 1},
        {"0042.wav", 42},
        {"4294967296.wav", 4294967296ul},
        {"0.wav", 0},
        {".wav", 0},
        {"9b.wav", 0},
        {"+3.wav", 0},
        {" 3.wav", 0},
        {"3.WAV", 0},
        {"3.wav.tmp", 0},
        {"notes.txt", 0},
        {"99999999999999999999999.wav", 0}, // beyond the largest number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EarlierTakeNumber(c.fileName), c.number) << c.fileName;
    }
}

// The folder is read whole on every call, so that a count followed by a link on the same
// descriptor names the newest take after the highest number, not after nothing.
TEST(EarlierTakeNumbersTest, EveryReadOfOneDescriptorCountsTheWholeFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"1.wav", "3.wav", "notes.txt"}) {
        WriteFile(dir.filePath(name), "take");
    }
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int read = 0; read < 2; ++read) {
        const EarlierTakeNumbers numbers = ReadEarlierTakeNumbers(folder);
        EXPECT_EQ(numbers.count, 2) << "read " << read;
        EXPECT_EQ(numbers.highest, 3u) << "read " << read;
    }
    ::close(folder);
}

} // namespace

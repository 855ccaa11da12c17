#include "wave/EarlierTakeFiles.h"

#include <gtest/gtest.h>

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

} // namespace

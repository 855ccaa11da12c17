#include "check/CTakeAnalyzer.h"
#include "tests/support/SyntheticTakes.h"
#include "wave/CPcmWaveReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PcmWaveReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // A one-second 441 Hz sine written by sox in the given format, at the given volume.
    QString Sox(const QString& name, const QStringList& format, const char* volume = "0.5") {
        const QString path = m_dir.filePath(name);
        QProcess sox;
        sox.start("sox", QStringList{"-D", "-r", "44100", "-n"} + format +
                             QStringList{path, "synth", "1", "sine", "441", "vol", volume});
        EXPECT_TRUE(sox.waitForFinished()) << name.toStdString();
        EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
        return path;
    }
    QTemporaryDir m_dir;
};

// sox writes 8-bit files unsigned, and more than 16 bits or 2 channels with an extensible
// format chunk; each reads to the same sine at −6 dBFS.
TEST_F(PcmWaveReaderTest, ReadsEveryIntegerPcmLayoutOfAnotherProgram) {
    const struct {
        const char* name;
        QStringList format;
        unsigned channels;
        unsigned bits;
    } layouts[] = {
        {"u8.wav", {"-b", "8"}, 1, 8},
        {"s16-stereo.wav", {"-b", "16", "-c", "2"}, 2, 16},
        {"s24.wav", {"-b", "24"}, 1, 24},
        {"s32-three.wav", {"-b", "32", "-c", "3"}, 3, 32},
    };
    for (const auto& layout : layouts) {
        const QString path = Sox(layout.name, layout.format);
        CPcmWaveReader reader(path);
        ASSERT_TRUE(reader.IsOK()) << layout.name << ": " << reader.Error().toStdString();
        EXPECT_EQ(reader.Channels(), layout.channels) << layout.name;
        EXPECT_EQ(reader.ValidBits(), layout.bits) << layout.name;
        EXPECT_EQ(reader.SamplesPerSec(), 44100u) << layout.name;
        TakeVerdict verdict;
        QString error;
        ASSERT_TRUE(CTakeAnalyzer::JudgeFile(path, &verdict, &error)) << layout.name;
        EXPECT_DOUBLE_EQ(verdict.seconds, 1.0) << layout.name;
        EXPECT_NEAR(verdict.peakDb, -6.02, 0.1) << layout.name;
        EXPECT_NEAR(verdict.rmsDb, -9.03, 0.1) << layout.name;
    }
}

// Full scale is that of the file's sample size: a 24-bit sine driven past it is clipped at
// every top and bottom of both channels.
TEST_F(PcmWaveReaderTest, ClippingIsFoundAtTheFullScaleOfTheFile) {
    TakeVerdict verdict;
    QString error;
    ASSERT_TRUE(CTakeAnalyzer::JudgeFile(Sox("clipped.wav", {"-b", "24", "-c", "2"}, "2"), &verdict,
                                         &error));
    EXPECT_EQ(verdict.clippedRuns, 2u * 882u);
    EXPECT_NEAR(verdict.peakDb, 0, 0.001);
}

TEST_F(PcmWaveReaderTest, NamesWhatItCannotRead) {
    const QString garbage = m_dir.filePath("garbage.wav");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no sound file at all");
    file.close();
    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {Sox("float.wav", {"-e", "floating-point", "-b", "32"}), "not PCM but IEEE float samples"},
        {Sox("alaw.wav", {"-e", "a-law"}), "not PCM but A-law samples"},
        {Sox("adpcm.wav", {"-e", "ms-adpcm"}), "not PCM (format 0x0002)"},
        {garbage, "not a WAV file"},
        {m_dir.filePath("missing.wav"), "No such file or directory"},
    };
    for (const auto& [path, error] : cases) {
        CPcmWaveReader reader(path);
        EXPECT_FALSE(reader.IsOK());
        EXPECT_EQ(reader.Error().toStdString(), error);
    }
}

// Chunks of odd length before the format and the data are skipped with their pad byte; a
// data chunk that claims more than the file holds reads what it holds, in whole frames.
TEST_F(PcmWaveReaderTest, SkipsOtherChunksAndReadsAFileCutShort) {
    const synthetic::Samples sine = synthetic::Sine(0.5, -6);
    const QByteArray take = synthetic::WaveBytes(sine);
    QByteArray bytes = take.left(12) +
                       QByteArray("LIST\x03\x00\x00\x00"
                                  "abc\x00",
                                  12) +
                       take.mid(12, 26) + QByteArray("junk\x01\x00\x00\x00x\x00", 10) +
                       take.mid(38);
    bytes.chop(101); // half a sample short of 50 samples
    const QString path = m_dir.filePath("cut.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    CPcmWaveReader reader(path);
    ASSERT_TRUE(reader.IsOK()) << reader.Error().toStdString();
    std::vector<std::int32_t> samples(sine.size());
    ASSERT_EQ(reader.Read(samples.data(), samples.size()), sine.size() - 51);
    EXPECT_EQ(samples[1], std::int32_t(sine[1]) << 16);
    EXPECT_EQ(samples[sine.size() - 52], std::int32_t(sine[sine.size() - 52]) << 16);
    EXPECT_EQ(reader.Read(samples.data(), samples.size()), 0u);
    EXPECT_TRUE(reader.IsOK());
}

} // namespace

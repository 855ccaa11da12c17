// `--record NAME --until-pause`: the take ends by itself a tail after the first speech that a
// pause follows, and a take in which nobody speaks runs its --seconds and says so.
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ToneInput.h"
#include "tests/support/ToneMarks.h"

#include <QTemporaryDir>

namespace {

class UntilPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_input.IsReady());
    }
    QString Take() const { return m_dir.filePath("check.wav"); }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/until-pause-XXXXXX")};
    ToneInput m_input{ToneInput::Kind::Steady}; // the take's input while it lives
    QProcess m_process;
};

TEST_F(UntilPauseTest, EndsTheTailAfterTheSpeechThatAPauseFollows) {
    // Two bursts with a pause shorter than --pause between them, then quiet.
    m_input.Play(kRowHz[0], 0.4, 1.0);
    m_input.Play(kRowHz[0], 0.5, 1.8);
    m_process.start(SONIMER_EXECUTABLE,
                    {"--record", Take(), "--until-pause", "--pause", "0.6", "--seconds", "20"});
    ASSERT_TRUE(m_process.waitForFinished(15000)) << "the take never ended at its pause";
    EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
    EXPECT_TRUE(m_process.readAllStandardError().isEmpty());
    const std::vector<std::int16_t> samples = Samples(ReadFileBytes(Take()));
    const double length = double(samples.size()) / 44100;
    // Both bursts are in it (the take began before the first), the second ending the tail
    // (0.3 s) before the take's end.
    EXPECT_GT(length, 2.3);
    EXPECT_LT(length, 5.0);
    EXPECT_NEAR(length - ToneEnd(samples, kRowHz[0]), 0.3, 0.01) << length << " s long";
}

TEST_F(UntilPauseTest, NobodySpeakingRunsItsSecondsAndSaysSo) {
    m_process.start(SONIMER_EXECUTABLE, {"--record", Take(), "--until-pause", "--seconds", "2"});
    ASSERT_TRUE(m_process.waitForFinished(15000));
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(m_process.readAllStandardError())
                    .contains("check.wav: no pause after speech was heard"));
    // It ran its seconds: it did not end early.
    EXPECT_GE(double(Samples(ReadFileBytes(Take())).size()) / 44100, 1.8);
}

} // namespace

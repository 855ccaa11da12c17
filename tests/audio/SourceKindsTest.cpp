// Takes from sources that deliver their sound in different ways: fragments of the size asked
// for, long blocks of a sink nobody keeps short, and blocks of two seconds rendered ahead of
// time. Every take holds exactly the time between its start and its stop, the sine in it has
// no seam, and takes that follow one another neither lose nor repeat a sample.
#include "AudioTestSupport.h"
#include "OutcomeRecorder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

class SourceKinds : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
        m_hadSource = qEnvironmentVariableIsSet("PULSE_SOURCE");
        m_previousSource = qgetenv("PULSE_SOURCE");
        qputenv("PULSE_SOURCE", GetParam());
    }
    void TearDown() override {
        if (m_hadSource) {
            qputenv("PULSE_SOURCE", m_previousSource);
        } else {
            qunsetenv("PULSE_SOURCE");
        }
    }
    QString Take(int i) const { return m_dir.filePath(QStringLiteral("take%1").arg(i)); }
    std::vector<std::int16_t> TakeSamples(int i) const {
        const QByteArray take = ReadFileBytes(Take(i) + ".wav");
        ExpectCompleteTake(take);
        return take.size() >= 46 ? Samples(take) : std::vector<std::int16_t>{};
    }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/source-test-XXXXXX")};
    bool m_hadSource = false;
    QByteArray m_previousSource;
};

// How far a take's length may differ from the time between its keys: each of its two
// boundaries is placed by a reading of the server's timing, which a busy machine delays by a
// few milliseconds (PipeWire's come in its quanta besides).
constexpr double kBoundaries = 0.02;

double Seconds(const std::vector<std::int16_t>& samples) {
    return double(samples.size()) / 44100.0;
}

TEST_P(SourceKinds, ATakeHoldsTheTimeFromStartToStopAndNothingIsLost) {
    CSoundRecorder recorder;
    QElapsedTimer timer;
    timer.start(); // the key: the take begins at the moment it is asked for
    ASSERT_TRUE(recorder.StartRecording(Take(0))) << recorder.StartFailureText().toStdString();
    QThread::msleep(2500);
    recorder.EndRecording();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const TakeOutcome outcome = recorder.StopRecording(); // waits for the sound up to the end
    const std::vector<std::int16_t> samples = TakeSamples(0);
    // The first take opens the input, whose first sound may come well after the key (a sink
    // that runs in long blocks): the take holds the time from there to the stop.
    EXPECT_NEAR(Seconds(samples) + outcome.lateStartSeconds, elapsed, kBoundaries)
        << Seconds(samples) << " + " << outcome.lateStartSeconds;
    const SineFigures figures = Analyse(samples);
    EXPECT_NEAR(figures.hz, SineHz(), 5);
    EXPECT_LT(figures.worstStep, 1.1);
    EXPECT_EQ(outcome.fileName, Take(0) + ".wav");
    EXPECT_FALSE(outcome.LostSound());
    EXPECT_TRUE(outcome.Messages().isEmpty()) << outcome.Messages().join('\n').toStdString();
}

// Each start ends the running take at that moment and begins the next there: the takes
// side by side are one unbroken sine as long as the whole run.
TEST_P(SourceKinds, TakesThatFollowOneAnotherShareTheStreamWithoutASeam) {
    OutcomeRecorder recorder;
    // The input is open and its sound flows before the run, so every take holds all of its time.
    ASSERT_TRUE(recorder.StartRecording(m_dir.filePath("open")));
    ASSERT_TRUE(
        WaitFor([&] { return ReadFileBytes(m_dir.filePath("open.wav")).size() > 46 + 8820; }));
    recorder.StopRecording();
    ASSERT_TRUE(WaitFor([&] { return recorder.m_outcomes.size() == 1; }));
    recorder.m_outcomes.clear();
    QElapsedTimer timer;
    constexpr int kTakes = 4;
    for (int i = 0; i < kTakes; ++i) {
        if (i == 0) {
            timer.start();
        }
        ASSERT_TRUE(recorder.StartRecording(Take(i))) << recorder.StartFailureText().toStdString();
        QThread::msleep(600);
    }
    recorder.EndRecording();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    recorder.StopRecording();
    std::vector<std::int16_t> run;
    for (int i = 0; i < kTakes; ++i) {
        const std::vector<std::int16_t> samples = TakeSamples(i);
        EXPECT_NEAR(Seconds(samples), 0.6, 0.05) << i;
        run.insert(run.end(), samples.begin(), samples.end());
    }
    EXPECT_NEAR(Seconds(run), elapsed, kBoundaries);
    EXPECT_LT(Analyse(run).worstStep, 1.1);
    ASSERT_TRUE(WaitFor([&] { return recorder.m_outcomes.size() == size_t(kTakes); }));
    for (int i = 0; i < kTakes; ++i) {
        EXPECT_EQ(recorder.m_outcomes[i].fileName, Take(i) + ".wav");
        EXPECT_FALSE(recorder.m_outcomes[i].LostSound()) << i;
        EXPECT_TRUE(recorder.m_outcomes[i].written) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceKinds,
                         ::testing::Values("sine.monitor", "plain.monitor", "blocks"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace

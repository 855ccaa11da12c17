#include "PlaybackTestSupport.h"

#include "audio/CSoundRecorder.h"
#include "wave/CWaveFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

class Recorder : public CSoundRecorder {
public:
    void OnPlaybackEnd() override { ++m_nPlaybackEnds; }
    std::atomic<int> m_nPlaybackEnds{0};
};

// A tone rising from 300 Hz to 3000 Hz, so every stretch of it is found at one place only.
std::vector<std::int16_t> Sweep(int samples) {
    std::vector<std::int16_t> sweep(size_t(samples), 0);
    const double rise = (3000.0 - 300.0) / std::max(samples, 1);
    for (int i = 0; i < samples; ++i) {
        const double cycles = (300.0 * i + rise * i * i / 2) / 44100.0;
        sweep[size_t(i)] = std::int16_t(std::lround(9000 * std::sin(2 * M_PI * cycles + 1.0)));
    }
    return sweep;
}

void WriteTake(const QString& path, const std::vector<std::int16_t>& samples) {
    CWaveFormat format;
    CWaveFile file(path, format.GetFormat());
    ASSERT_TRUE(file.IsOK());
    CBuffer buffer(const_cast<std::int16_t*>(samples.data()), DWORD(samples.size() * 2));
    ASSERT_TRUE(samples.empty() || file.Write(buffer));
}

// What the sink heard of the file: where its sound begins in the file (the monitor may
// miss the very start, which the sink mixed in ahead of what it had already delivered),
// how much follows there unchanged, and whether anything but silence is heard outside it.
struct Heard {
    size_t missedHead = 0;
    size_t played = 0;
    bool onlySilenceAround = true;
};

Heard Compare(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& file) {
    Heard result;
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0) {
        ++start;
    }
    const size_t probe = std::min<size_t>(32, std::min(file.size(), heard.size() - start));
    const auto found = std::search(file.begin(), file.end(), heard.begin() + long(start),
                                   heard.begin() + long(start + probe));
    if (probe == 0 || found == file.end()) {
        result.onlySilenceAround = probe == 0;
        return result;
    }
    result.missedHead = size_t(found - file.begin());
    while (start + result.played < heard.size() &&
           result.missedHead + result.played < file.size() &&
           heard[start + result.played] == file[result.missedHead + result.played]) {
        ++result.played;
    }
    for (size_t i = start + result.played; i < heard.size(); ++i) {
        result.onlySilenceAround = result.onlySilenceAround && heard[i] == 0;
    }
    return result;
}

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path())); // the recorder plays sound1.wav from here
    }
    void TearDown() override { QDir::setCurrent(m_previousDir); }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/playback-test-XXXXXX")};
    QString m_previousDir;
};

struct ToneCase {
    const char* name;
    int samples;
    int mayBeCut; // samples the stop may cut off the end
};

class PlaybackTones : public PlaybackTest, public ::testing::WithParamInterface<ToneCase> {
protected:
    PrivateSink m_sink;
};

TEST_P(PlaybackTones, TheSinkHearsTheFileUnchangedLessTheTailTheStopCutsOff) {
    const ToneCase& c = GetParam();
    const std::vector<std::int16_t> tone = Sweep(c.samples);
    WriteTake(QStringLiteral("sound1.wav"), tone);
    ASSERT_TRUE(m_sink.IsLoaded());
    SinkListener listener(m_sink.Monitor(), m_dir.filePath("heard.raw"));
    ASSERT_TRUE(listener.WaitUntilListening());
    Recorder recorder;
    recorder.Play();
    ASSERT_TRUE(WaitFor([&] { return recorder.m_nPlaybackEnds > 0; }, 30000));
    // The sink hears on for 0.3 s of sound past the end, where anything played late would be.
    const qint64 atEnd = listener.HeardBytes();
    ASSERT_TRUE(WaitFor([&] { return listener.HeardBytes() >= atEnd + 2 * 13230; }));
    const Heard heard = Compare(listener.Stop(), tone);
    EXPECT_LT(heard.missedHead, 1000u) << "the first buffer was not heard";
    EXPECT_GE(heard.missedHead + heard.played + size_t(c.mayBeCut), tone.size());
    EXPECT_TRUE(heard.onlySilenceAround)
        << "something else was played after " << heard.played << " samples of the file";
    EXPECT_EQ(recorder.m_nPlaybackEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaybackTones,
    ::testing::Values(
        // The first empty refill stops the device and cuts off the two buffers still queued.
        ToneCase{"ThreeSecondsOfTone", 3 * 44100, 2 * 1000},
        ToneCase{"AnOddLastBuffer", 20 * 1000 + 357, 2 * 1000},
        // A file that fits in the first three buffers plays to its end. The shortest one is
        // still long enough that the head the monitor may miss cannot hide all of it.
        ToneCase{"ThreeBuffers", 3000, 0}, ToneCase{"TwoAndAHalfBuffers", 2500, 0},
        ToneCase{"LessThanABuffer", 900, 0}),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

struct UnplayableCase {
    const char* name;
    QByteArray file;     // the bytes of sound1.wav; null for no file
    int ends;            // OnPlaybackEnd calls
    const char* failure; // what PlayFailureText says
};

class PlaybackUnplayable : public PlaybackTest,
                           public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(PlaybackUnplayable, PlaysNothingAndLeavesTheRecorderReady) {
    const UnplayableCase& c = GetParam();
    if (!c.file.isNull()) {
        QFile file(QStringLiteral("sound1.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
    }
    Recorder recorder;
    recorder.Play();
    EXPECT_TRUE(WaitFor([&] { return recorder.m_nPlaybackEnds == c.ends; }))
        << recorder.m_nPlaybackEnds << " playback ends";
    EXPECT_EQ(recorder.PlayFailureText(), QString::fromLatin1(c.failure));
    recorder.StopPlaying();
    ASSERT_TRUE(recorder.StartRecording(m_dir.filePath("after")));
    QThread::msleep(200);
    recorder.StopRecording();
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("after.wav")));
    EXPECT_EQ(recorder.m_nPlaybackEnds, c.ends) << "a playback end came late";
}

QByteArray EmptyTake() {
    return QByteArray("RIFF\x26\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0"
                      "\x02\0\x10\0\0\0data\0\0\0\0",
                      46);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaybackUnplayable,
    ::testing::Values(UnplayableCase{"NoFile", QByteArray(), 0, "No such file or directory"},
                      UnplayableCase{"NotAWaveFile", QByteArray("plain text, not RIFF"), 0,
                                     "Error descending into file"},
                      UnplayableCase{"NoSamples", EmptyTake(), 1, ""}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) {
        return std::string(info.param.name);
    });

// The recorder uses one file at a time: playing ends a running take, whose file is then
// completed, and a take ends the playback; the played file is never written.
TEST_F(PlaybackTest, TakesAndPlaybackTakeTurns) {
    WriteTake(QStringLiteral("sound1.wav"), Sweep(5 * 44100));
    const QByteArray played = ReadFileBytes(QStringLiteral("sound1.wav"));
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(m_dir.filePath("first")));
    ASSERT_TRUE(
        WaitFor([&] { return ReadFileBytes(m_dir.filePath("first.wav")).size() > 46 + 2000; }));
    recorder.Play();
    EXPECT_FALSE(recorder.IsRecording());
    const QByteArray first = AwaitCompleteTake(m_dir.filePath("first.wav"));
    ExpectCompleteTake(first);
    EXPECT_GT(first.size(), 46 + 2000);

    QThread::msleep(300);
    ASSERT_TRUE(recorder.StartRecording(m_dir.filePath("second")));
    QThread::msleep(300);
    recorder.StopRecording();
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("second.wav")));
    EXPECT_EQ(recorder.m_nPlaybackEnds, 0); // stopped before its end
    EXPECT_EQ(ReadFileBytes(QStringLiteral("sound1.wav")), played);
}

} // namespace

// Playing a take that has ended but still waits for its last sound (a source of two-second
// blocks holds it back) is queued behind it, not waited for: the playback begins once the
// file is complete and plays all of it; a stop before then plays nothing.
class QueuedRecorder : public Recorder {
public:
    void OnPlaybackStart() override { ++m_nPlaybackStarts; }
    void OnTakeComplete(const TakeOutcome& outcome) override {
        std::lock_guard lock(m_lock);
        m_outcomes.push_back(outcome);
    }
    size_t Outcomes() {
        std::lock_guard lock(m_lock);
        return m_outcomes.size();
    }
    std::atomic<int> m_nPlaybackStarts{0};
    std::mutex m_lock;
    std::vector<TakeOutcome> m_outcomes;
};

TEST_F(PlaybackTest, PlayingATakeStillCompletingWaitsForItsFileOffThisThread) {
    QueuedRecorder recorder;
    recorder.SetInput("blocks");
    for (const bool stopFirst : {false, true}) {
        const QString take = m_dir.filePath(stopFirst ? "stopped" : "played");
        ASSERT_TRUE(recorder.StartRecording(take));
        QThread::msleep(1000);
        const int starts = recorder.m_nPlaybackStarts;
        const size_t outcomes = recorder.Outcomes();
        EXPECT_TRUE(recorder.PlayFile(take + ".wav"));
        EXPECT_TRUE(recorder.IsPlaying());
        // Its name is still locked: the take was still completing.
        ASSERT_TRUE(
            QFileInfo::exists(m_dir.filePath(".recording/" + QFileInfo(take).fileName() + ".wav")));
        if (stopFirst) {
            recorder.StopPlaying();
        }
        ASSERT_TRUE(WaitFor([&] { return recorder.Outcomes() == outcomes + 1; }));
        const QByteArray file = AwaitCompleteTake(take + ".wav");
        ExpectCompleteTake(file);
        if (stopFirst) {
            QThread::msleep(200);
            EXPECT_EQ(recorder.m_nPlaybackStarts, starts);
            EXPECT_FALSE(recorder.IsPlaying());
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return recorder.m_nPlaybackStarts == starts + 1; }));
        EXPECT_EQ(recorder.PlayLength().count(), (file.size() - 46) * 1000 / 88200);
        EXPECT_TRUE(WaitFor([&] { return recorder.m_nPlaybackEnds > 0; }, 30000));
    }
}

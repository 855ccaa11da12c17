// Takes that end by themselves at the speaker's pause: tone bursts as speech, played into the
// input at known moments with known pauses between the rows and shorter ones inside two of
// them. Each take ends a tail after its row's last burst, the next begins at that very sample,
// and the run stops at the last row.
#include "OutcomeRecorder.h"
#include "RowTones.h"

#include <QTemporaryDir>

namespace {

// The pause between two rows' sounds, and the one inside a row that must not end its take.
constexpr double kRowGap = 1.4;
constexpr double kInnerGap = 0.45;
constexpr double kFirstDelay = 0.5;
const PauseSettings kSettings{0.8, 0.3};

// Starts the next row's take at each pause, following on; stops after the last.
class ListeningRecorder : public OutcomeRecorder {
public:
    explicit ListeningRecorder(std::vector<QString> takes) : m_takes(std::move(takes)) {
        ListenForPauses(kSettings);
    }
    bool Start() { return StartRecording(m_takes[0]); }
    void OnTakePaused() override {
        if (++m_nRow < int(m_takes.size())) {
            EXPECT_TRUE(StartRecording(m_takes[std::size_t(m_nRow)], true));
        } else {
            StopRecording();
        }
    }
    int Row() const { return m_nRow; }

private:
    std::vector<QString> m_takes;
    int m_nRow = 0;
};

TEST(PausedTakes, EachEndsAtTheTailAfterItsRowsSoundAndTheNextBeginsThere) {
    RequirePrivateServer();
    QTemporaryDir dir(QStringLiteral(SONIMER_BINARY_DIR "/paused-takes-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // Each row's bursts (seconds of tone), inside rows 1 and 3 a pause shorter than the setting.
    const std::vector<std::vector<double>> rows{{0.6}, {0.5, 0.4}, {0.9}, {0.3, 0.3, 0.5}, {0.4}};
    std::vector<QString> takes;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        takes.push_back(dir.filePath(QStringLiteral("row%1").arg(row)));
    }
    const int attempt = ReadWithTonesOnTime(ToneInput::Kind::Steady, [&](ToneInput& input, int) {
        ListeningRecorder recorder(takes);
        ASSERT_TRUE(recorder.Start()) << recorder.StartFailureText().toStdString();
        double at = kFirstDelay;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            for (std::size_t burst = 0; burst < rows[row].size(); ++burst) {
                input.Play(kRowHz[row], rows[row][burst], at);
                at += rows[row][burst] + (burst + 1 < rows[row].size() ? kInnerGap : kRowGap);
            }
        }
        // The run stops by itself after the last row; silence after it never starts another.
        EXPECT_TRUE(WaitFor([&] { return recorder.m_outcomes.size() == rows.size(); },
                            int((at + 5) * 1000)));
        QThread::msleep(1500);
        EXPECT_EQ(recorder.Row(), int(rows.size()));
        EXPECT_FALSE(recorder.IsRecording());
        EXPECT_EQ(recorder.m_outcomes.size(), rows.size());
    });
    if (attempt < 0) {
        return;
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::vector<std::int16_t> samples = Samples(AwaitCompleteTake(takes[row] + ".wav"));
        const double length = double(samples.size()) / 44100;
        EXPECT_EQ(TonesHeard(samples), std::vector<double>{kRowHz[row]}) << "row " << row;
        // The end lies a tail after the sound: the detector's own measure, so within a few
        // milliseconds whatever the player's latency.
        EXPECT_NEAR(length - ToneEnd(samples, kRowHz[row]), kSettings.tailSeconds, 0.01)
            << "row " << row << ", " << length << " s long";
        if (row > 0) {
            // It begins where the last one ended: the gap less the tail before its sound.
            EXPECT_NEAR(ToneOnset(samples, kRowHz[row]), kRowGap - kSettings.tailSeconds,
                        kToneTolerance)
                << "row " << row;
        }
    }
}

} // namespace

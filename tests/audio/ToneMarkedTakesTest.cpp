// Takes of a continuous run, each row marked by a tone of its own played a known time after the
// row's key: every take begins at its own key and ends at the next, whatever the input's
// timing, and none of them loses sound. The inputs: a monitor kept busy by a low-latency stream,
// the monitor of an idle sink that each tone wakes, and a source delivering in bursts of two
// seconds; each both when the run's first take opens the input (cold) and when a take a moment
// before left it open (warm).
#include "OutcomeRecorder.h"
#include "RowTones.h"

#include <QTemporaryDir>

namespace {

struct ToneRun {
    ToneInput::Kind kind;
    bool warm;
};

class ToneMarkedTakes : public ::testing::TestWithParam<ToneRun> {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
    }
    // The take of row in the run of attempt.
    QString Take(int attempt, int row) const {
        return m_dir.filePath(QStringLiteral("run%1-row%2").arg(attempt).arg(row));
    }
    std::vector<QString> TakeFiles(int attempt) const {
        std::vector<QString> files;
        for (int row = 0; row < kToneRows; ++row) {
            files.push_back(Take(attempt, row) + ".wav");
        }
        return files;
    }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/tone-test-XXXXXX")};
};

// Enter on row 0, an arrow key on each next row (which ends the running take and starts the
// next at once), Enter at the end, as CPromptListCtrl drives the recorder.
TEST_P(ToneMarkedTakes, EachTakeHoldsItsOwnRowsToneFromItsKeyOn) {
    const int attempt = ReadWithTonesOnTime(GetParam().kind, [&](ToneInput& input, int run) {
        OutcomeRecorder recorder;
        if (GetParam().warm) {
            ASSERT_TRUE(
                recorder.StartRecording(m_dir.filePath(QStringLiteral("warm-up%1").arg(run))));
            QThread::msleep(2000);
            recorder.StopRecording();
        }
        ReadRows(
            input,
            [&](int row) {
                EXPECT_TRUE(recorder.StartRecording(Take(run, row), row > 0))
                    << recorder.StartFailureText().toStdString();
            },
            [&] {
                recorder.EndRecording();
                recorder.StopRecording();
            });
        // However the input delivers, its pauses between blocks are no stall: no take lost
        // sound or was told.
        const size_t takes = kToneRows + (GetParam().warm ? 1 : 0);
        ASSERT_TRUE(WaitFor([&] { return recorder.m_outcomes.size() == takes; }));
        for (const TakeOutcome& outcome : recorder.m_outcomes) {
            EXPECT_FALSE(outcome.LostSound()) << outcome.fileName.toStdString();
            EXPECT_TRUE(outcome.Messages().isEmpty())
                << outcome.Messages().join('\n').toStdString();
        }
    });
    if (attempt >= 0) {
        ExpectRowTones(TakeFiles(attempt));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ToneMarkedTakes,
                         ::testing::Values(ToneRun{ToneInput::Kind::Steady, false},
                                           ToneRun{ToneInput::Kind::Steady, true},
                                           ToneRun{ToneInput::Kind::Idle, false},
                                           ToneRun{ToneInput::Kind::Idle, true},
                                           ToneRun{ToneInput::Kind::Blocks, false},
                                           ToneRun{ToneInput::Kind::Blocks, true}),
                         [](const auto& info) {
                             return std::string(ToneInput::Name(info.param.kind)) +
                                    (info.param.warm ? "_warm" : "_cold");
                         });

} // namespace

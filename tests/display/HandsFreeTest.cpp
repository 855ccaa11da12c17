// Reading a list hands-free in the real window: "Go on at each pause" chosen from the window
// menu by its key, Enter on the first row, and then only speech (espeak-ng sentences of
// distinct lengths, two with a pause inside shorter than the setting) played into the input a
// moment after each row's take has begun. Each take holds its own row's sentence whole, with a
// quiet head and the tail after it, and the run stops after the last row; once with steady
// noise at -55 dBFS under the speech.
#include "tests/audio/AudioTestSupport.h"
#include "tests/display/DisplayTest.h"
#include "tests/support/SpokenText.h"
#include "tests/support/ToneInput.h"

#include <QFile>

namespace {

constexpr double kInnerPause = 0.4; // shorter than the 0.8 s setting
constexpr double kTail = 0.3;
// A sample at least this loud is speech (-27 dBFS): far above the noise's loudest samples.
constexpr int kSpeechSample = 1500;

// Where the speech lies in samples: the first and one after the last speech sample.
std::pair<std::size_t, std::size_t> SpeechExtent(const std::vector<std::int16_t>& samples) {
    const auto loud = [](std::int16_t s) { return std::abs(int(s)) >= kSpeechSample; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end()) {
        return {0, 0};
    }
    return {std::size_t(first - samples.begin()), std::size_t(samples.rend() - last)};
}

class HandsFreeTest : public DisplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HandsFreeTest, EachTakeHoldsItsOwnSentenceAndTheRunStopsAtTheEnd) {
    const QStringList parts[] = {{"Good morning."},
                                 {"The red house stands", "at the end of the road."},
                                 {"Seven."},
                                 {"Please read this sentence", "slowly and clearly now."},
                                 {"A quiet evening by the sea."}};
    std::vector<std::vector<std::int16_t>> sentences;
    QFile list(Folder() + "/day.csv");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (std::size_t row = 0; row < std::size(parts); ++row) {
        std::vector<std::int16_t> sentence = SpokenParts(parts[row], kInnerPause, Folder());
        ASSERT_FALSE(sentence.empty()) << "espeak-ng could not speak row " << row;
        sentences.push_back(std::move(sentence));
        list.write(QStringLiteral("%1,r%2\n").arg(parts[row].join(' ')).arg(row + 1).toUtf8());
    }
    list.close();

    ToneInput input(ToneInput::Kind::Steady);
    ASSERT_TRUE(input.IsReady());
    if (GetParam()) {
        input.SetNoise(-55);
    }
    Start({"day.csv"});
    ASSERT_TRUE(AwaitOpened("day.csv"));
    ChooseFromMenuByKey("g");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Program().Setting("capture/goOnAtPause").toBool(); }))
        << "the item was not chosen or not remembered";
    const auto take = [&](std::size_t row) {
        return TakeFolder("day.csv") + QStringLiteral("/r%1.wav").arg(row + 1);
    };
    PressKeys({"space", "Return"});
    for (std::size_t row = 0; row < sentences.size(); ++row) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(take(row)); }, 20000))
            << "row " << row << "'s take never began";
        input.PlayClip(sentences[row], 0.5);
    }
    for (std::size_t row = 0; row < sentences.size(); ++row) {
        // Complete by itself: the last take stopped at the list's end.
        const QByteArray bytes = AwaitCompleteTake(take(row), 20000);
        ExpectCompleteTakeBytes(bytes, 88200, take(row));
        const std::vector<std::int16_t> samples = Samples(bytes);
        const auto [first, end] = SpeechExtent(samples);
        const auto [spokenFirst, spokenEnd] = SpeechExtent(sentences[row]);
        // Its own sentence, whole: no other length of speech fits, a cut one is shorter.
        EXPECT_NEAR(double(end - first) / 44100, double(spokenEnd - spokenFirst) / 44100, 0.03)
            << "row " << row;
        EXPECT_GT(double(first) / 44100, 0.2) << "row " << row << ": no quiet head";
        // The tail follows the speech's last sound, which may fade below kSpeechSample.
        const double tail = double(samples.size() - end) / 44100;
        EXPECT_GE(tail, kTail - 0.005) << "row " << row;
        EXPECT_LE(tail, kTail + 0.08) << "row " << row;
        std::printf("row %zu: %.3f s of speech, the tail %.3f s after its last loud sample\n", row,
                    double(end - first) / 44100, tail);
    }
    EXPECT_FALSE(QFileInfo::exists(TakeFolder("day.csv") + "/r6.wav"));
    // Nothing went wrong that the program had to say: no message stands over the window.
    Keep(Screenshot(), "end");
    EXPECT_EQ(WindowsOf(Program().Pid()), QStringList{Program().MainWindow()});
    PressKeys({"Escape"});
    EXPECT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Inputs, HandsFreeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnderNoise" : "Quiet"; });

} // namespace

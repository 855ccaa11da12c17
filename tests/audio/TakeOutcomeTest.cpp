/*
 * Checks the texts a finished take gives the user, and whether it counts as having lost sound. Two
 * helpers build outcomes that ended early; the test copies and alters them, then compares each
 * one's messages with the exact expected wording. No audio device or file is touched, since the
 * outcomes are filled in by hand.
 */
#include "audio/TakeOutcome.h"

#include <gtest/gtest.h>

namespace {

TakeOutcome InputGone() {
    TakeOutcome outcome;
    outcome.fileName = "/takes/day1/utt_0001.wav";
    outcome.inputFailure = WAVERR_INPUTGONE;
    outcome.inputName = "USB Mic Analog Stereo";
    // Shown with two decimals, so 2.314 is expected as 2.31 s.
    outcome.seconds = 2.314;
    return outcome;
}

TakeOutcome AtSizeLimit() {
    TakeOutcome outcome;
    outcome.fileName = "/takes/day1/utt_0001.wav";
    outcome.sizeLimit = true;
    // Long takes are told in hours: 24347.9 / 3600 = 6.763, expected as 6.76 h.
    outcome.seconds = 24347.9;
    return outcome;
}

// What the user is told of a take, one text per thing that went wrong, each naming the take.
TEST(TakeOutcomeTest, MessagesNameTheTakeAndWhatEndedIt) {
    struct Case {
        const char* name;
        TakeOutcome outcome;
        QStringList messages;
    };
    TakeOutcome goneAndLost = InputGone();
    goneAndLost.soundLost = true;
    goneAndLost.lostSeconds = 0.5;
    // The copy still carries the input's name, but the expected text for a lost connection leaves
    // it out.
    TakeOutcome serverLost = InputGone();
    serverLost.inputFailure = WAVERR_CONNECTIONLOST;
    TakeOutcome limitUnwritten = AtSizeLimit();
    limitUnwritten.written = false;
    TakeOutcome whole;
    whole.fileName = "/takes/a.wav";
    whole.seconds = 1.5;
    TakeOutcome stalled = whole;
    stalled.soundLost = true;
    stalled.lostSeconds = 3.5;
    // Keeps the 3.5 lost seconds of the stalled take, so both faults must share one text,
    // emptiness first.
    TakeOutcome empty = stalled;
    empty.seconds = 0;
    TakeOutcome emptyUnwritten = empty;
    emptyUnwritten.written = false;
    // With this flag cleared, the leftover lostSeconds of 3.5 must not be reported; only the write
    // failure is.
    emptyUnwritten.soundLost = false;
    const Case cases[] = {
        {"whole", whole, {}},
        {"stalled",
         stalled,
         {"a.wav: 3.50\u00A0s of sound were lost (the sound input stalled, or the take could not "
          "keep up with it)"}},
        {"empty, stalled",
         empty,
         {"a.wav: the take is empty: the sound input delivered nothing; 3.50\u00A0s of sound were "
          "lost (the sound input stalled, or the take could not keep up with it)"}},
        {"empty, unwritten", emptyUnwritten, {"Unable to write to file"}},
        {"input gone",
         InputGone(),
         {"utt_0001.wav: the input 'USB Mic Analog Stereo' went away; the take ends at "
          "2.31\u00A0s"}},
        {"input gone, sound lost",
         goneAndLost,
         {"utt_0001.wav: the input 'USB Mic Analog Stereo' went away; the take ends at "
          "2.31\u00A0s; "
          "0.50\u00A0s of sound were lost (the sound input stalled, or the take could not keep up "
          "with it)"}},
        {"server lost",
         serverLost,
         {"utt_0001.wav: the take ended early: connection to the sound server lost"}},
        {"size limit",
         AtSizeLimit(),
         {"utt_0001.wav: the take reached the 4 GiB limit of a WAV file and ends at 6.76\u00A0h"}},
        {"size limit, last bytes unwritten",
         limitUnwritten,
         {"Unable to write to file",
          "utt_0001.wav: the take reached the 4 GiB limit of a WAV file and ends at 6.76\u00A0h"}},
    };
    for (const Case& c : cases) {
        // Joining with line breaks makes the order of the texts count too.
        EXPECT_EQ(c.outcome.Messages().join('\n').toStdString(),
                  c.messages.join('\n').toStdString())
            << c.name;
    }
    // An input failure alone counts as lost sound, though soundLost was not set here.
    EXPECT_TRUE(InputGone().LostSound());
    EXPECT_FALSE(AtSizeLimit().LostSound());
}

} // namespace

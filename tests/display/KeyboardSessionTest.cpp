// A whole session with the keyboard alone, in a real window: `sonimer WORKBOOK`, Space, Enter,
// Down, Enter, and the takes in the take folder, holding the private server's tone.
#include "tests/audio/AudioTestSupport.h"
#include "tests/display/DisplayTest.h"

namespace {

using KeyboardSessionTest = DisplayTest;

TEST_F(KeyboardSessionTest, AWorkbookFromTheCommandLineRecordsTwoTakesFromTheKeys) {
    Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    // Column 1 names the takes: a formula's cached number and a text.
    const QString first = TakeFolder("day1.xls") + "/3.000000.wav";
    const QString second = TakeFolder("day1.xls") + "/take-01.wav";

    PressKeys({"space", "Return"}); // chooses the first row and starts its take
    ASSERT_TRUE(AwaitSound(first, 1.0)) << "no take began";
    PressKeys({"Down"}); // ends it and starts the next row's
    ASSERT_TRUE(AwaitSound(second, 1.0)) << "no take of the next row";
    Keep(Screenshot(), "recording");
    PressKeys({"Return"});

    for (const QString& take : {first, second}) {
        const QByteArray bytes = AwaitCompleteTake(take);
        ExpectCompleteTakeBytes(bytes, 88200, take);
        const SineFigures figures = Analyse(Samples(bytes));
        EXPECT_NEAR(figures.hz, SineHz(), 5) << take.toStdString();
        EXPECT_LT(figures.worstStep, 1.1) << "a jump in the samples: " << take.toStdString();
    }
    PressKeys({"Escape"});
    EXPECT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();
}

} // namespace

// Speakers in a real window: the "Speaker…" item of the window menu, chosen with the keys, asks
// for the id; the takes go to that speaker's folder inside the take folder, the choice is
// remembered for the workbook, and an empty answer sends the takes back to the take folder.
#include "tests/display/DisplayTest.h"

#include <QCryptographicHash>

namespace {

using SpeakerTest = DisplayTest;

// The first row of the fixture names its take "3.000000".
const QString kFirstTake = QStringLiteral("/3.000000.wav");

TEST_F(SpeakerTest, TheSpeakersTakesGoToItsFolderAndTheChoiceIsRemembered) {
    const QString workbook = Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    const QString takes = TakeFolder("day1.xls");

    const auto answer = [this](const QStringList& keys) {
        const QStringList before = WindowsOf(Program().Pid());
        ChooseFromMenuByKey("s");
        ASSERT_FALSE(Program().AwaitNewWindow(before).isEmpty()) << "no speaker dialog";
        PressKeys(keys);
    };
    // A character an id cannot hold leaves OK disabled: Enter does nothing until it goes.
    answer({"a", "n", "a", "slash", "Return", "BackSpace", "Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(takes + "/ana").isDir(); }, 10000));
    RecordTheFirstRow(takes + "/ana" + kFirstTake);
    EXPECT_FALSE(QFileInfo::exists(takes + kFirstTake));
    const QByteArray hash =
        QCryptographicHash::hash(workbook.toUtf8(), QCryptographicHash::Sha1).toHex();
    EXPECT_EQ(Program().Setting("workbooks/" + hash + "/speaker").toString(), "ana");
    PressKeys({"Escape"});
    ASSERT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();

    // Opened again, the workbook's takes go on in the speaker's folder: the first row's take
    // is a re-take there, its earlier take kept in that folder's previous/.
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    PressKeys({"space", "Return"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(takes + "/ana/previous/3.000000/1.wav").isFile(); }, 30000))
        << "the re-take kept no earlier take in the speaker's folder";
    ASSERT_TRUE(AwaitSound(takes + "/ana" + kFirstTake, 0.5));
    PressKeys({"Return"});
    ExpectCompleteTake(takes + "/ana" + kFirstTake);
    EXPECT_FALSE(QFileInfo::exists(takes + kFirstTake));

    // An empty answer: no speaker, the takes go to the take folder itself again.
    answer({"ctrl+a", "BackSpace", "Return"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !Program().Setting("workbooks/" + hash + "/speaker").isValid(); }, 10000));
    RecordTheFirstRow(takes + kFirstTake);
    EXPECT_FALSE(QFileInfo::exists(takes + "/ana/previous/3.000000/2.wav"));
    PressKeys({"Escape"});
    EXPECT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();
}

} // namespace

#include "recording/WorkbookSpeaker.h"

#include "platform/CSettings.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/RecordingControl.h"
#include "tests/support/EarlierTake.h"
#include "tests/support/HeaderRowWorkbook.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/TestSettings.h"
#include "ui/CReviewPanel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A take of a length the recorded time shows: five seconds of one channel at 44.1 kHz, or
// less at a higher rate or with more channels.
constexpr int kTakeBytes = 441000;

// The main dialog with a text list of the rows 文本 / 编号 and utt_0001 to utt_0003: the take
// of utt_0002 lies in its take folder, those of utt_0001 and utt_0003 in the folder of the
// speaker "ana" inside it.
class WorkbookSpeakerTest : public SoundDialogTest {
protected:
    void SetUp() override {
        SoundDialogTest::SetUp();
        workbook = WriteHeaderRowWorkbook(root, "prompts.csv");
        ASSERT_TRUE(QDir().mkpath(Takes() + "/ana"));
        WriteFile(Takes() + "/utt_0002.wav", EarlierTake('a', kTakeBytes));
        WriteFile(Takes() + "/ana/utt_0001.wav", EarlierTake('b', kTakeBytes));
        WriteFile(Takes() + "/ana/utt_0003.wav", EarlierTake('c', kTakeBytes));
    }

    QString Takes() const { return root.filePath("prompts"); }
    QString Progress() const { return dialog->m_pReview->Progress()->text(); }
    QString Recorded() const { return dialog->m_pReview->Recorded()->text(); }
    QString SpeakerKey() const {
        const QByteArray hash =
            QCryptographicHash::hash(QFileInfo(workbook).absoluteFilePath().toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex();
        return "workbooks/" + QString::fromLatin1(hash) + "/speaker";
    }
    // The sum of the lengths of the take files, once each is judged.
    QString RecordedText(const QStringList& takes) {
        double seconds = 0;
        for (const QString& take : takes) {
            const QString path = Takes() + "/" + take + ".wav";
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return Session().m_verdicts.MarkVerdict(path) != nullptr; }, 5000));
            const TakeVerdict* verdict = Session().m_verdicts.MarkVerdict(path);
            seconds += verdict ? verdict->seconds : 0;
        }
        return CRecordedTime::Text(seconds) + " recorded";
    }
    void ExpectProgress(const QString& expected) {
        (void)QTest::qWaitFor([&] { return Progress() == expected; }, 5000);
        EXPECT_EQ(Progress(), expected);
    }
    void ExpectRecorded(const QString& expected) {
        (void)QTest::qWaitFor([&] { return Recorded() == expected; }, 5000);
        EXPECT_EQ(Recorded(), expected);
    }

    QString workbook;
};

// The marks, the progress, the next row to do and the recorded time follow the speaker's
// folder, and go back to the take folder when the speaker is cleared.
TEST_F(WorkbookSpeakerTest, TheMarksProgressAndRecordedTimeFollowTheSpeakersFolder) {
    ASSERT_TRUE(OpenAndWait(*dialog, workbook));
    CPromptListCtrl& list = *Session().m_sheets.back().list;
    ExpectProgress("1 / 4");
    ExpectRecorded(RecordedText({"utt_0002"}));
    EXPECT_EQ(list.Marks().NextToDo(2, 1), 3);

    SetSpeaker(Session(), Session().m_sheets.back().workbook, "ana");
    EXPECT_EQ(Session().TakeFolder(), Takes() + "/ana");
    ExpectProgress("2 / 4");
    ExpectRecorded(RecordedText({"ana/utt_0001", "ana/utt_0003"}));
    EXPECT_EQ(list.Marks().NextToDo(1, 1), 2);
    EXPECT_EQ(list.Marks().TakeFileOf(2), Takes() + "/ana/utt_0002.wav");

    // A take that comes into the speaker's folder counts at once; the take folder's does not.
    WriteFile(Takes() + "/ana/utt_0002.wav", EarlierTake('d', kTakeBytes));
    ExpectRecorded(RecordedText({"ana/utt_0001", "ana/utt_0002", "ana/utt_0003"}));
    ExpectProgress("3 / 4");

    SetSpeaker(Session(), Session().m_sheets.back().workbook, QString());
    EXPECT_EQ(Session().TakeFolder(), Takes());
    ExpectProgress("1 / 4");
    ExpectRecorded(RecordedText({"utt_0002"}));
}

// The speaker remembered for the workbook holds when it opens; a stored value that is no
// speaker id is ignored and told.
TEST_F(WorkbookSpeakerTest, TheRememberedSpeakerHoldsAndABadOneIsIgnoredAndTold) {
    const struct {
        QVariant stored;
        QString folder;
        bool told;
    } cases[] = {
        {"ana", "/ana", false},
        {"previous", "", true},
        {"../x", "", true},
        {QString(40, u'a'), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        TestSettings().SetValue(SpeakerKey(), c.stored);
        messages.Clear();
        dialog.reset();
        ASSERT_NO_FATAL_FAILURE(ShowDialog());
        ASSERT_TRUE(OpenAndWait(*dialog, workbook));
        EXPECT_EQ(Session().TakeFolder(), Takes() + c.folder);
        EXPECT_EQ(messages.Texts().size(), c.told ? 1 : 0)
            << messages.Texts().join('\n').toStdString();
    }
    TestSettings().Remove(SpeakerKey());
}

} // namespace

#include "audio/TakeOutcome.h"
#include "check/CVerdictCache.h"
#include "recording/CReportList.h"
#include "recording/CReviewEvents.h"
#include "recording/CTakeFolderWatches.h"
#include "recording/CTakeMarkDelegate.h"
#include "recording/CTakeMarks.h"
#include "recording/CTakeVerdicts.h"
#include "tests/support/PlantedVerdictInputs.h"
#include "tests/support/VerdictCacheFile.h"
#include "tests/support/WrittenTake.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marks of a list take the verdicts that `--manifest` and `--check` keep in the take
// folder: with the cache written first and its verdicts of the two takes swapped behind its
// back, the good take's bar is red and the clipped one's green, so no take was read. A take
// replaced on disk is judged again, its bar changes and the cache keeps the new file.
TEST(TakeVerdictsTest, MarksUseTheFolderCacheAndJudgeAChangedTakeAgain) {
    QTemporaryDir root;
    const QString folder = root.filePath("takes");
    ASSERT_NO_FATAL_FAILURE(planted_verdicts::MakeJudgedFolder(folder));
    const QList<QByteArray> goodLine = VerdictCacheLine(folder, "good.wav");
    const QList<QByteArray> clippedLine = VerdictCacheLine(folder, "clipped.wav");
    ForgeVerdictCache(folder, [&](QList<QByteArray>& fields) {
        const QList<QByteArray>& other = fields[0] == "good.wav" ? clippedLine : goodLine;
        fields = fields.mid(0, kCacheSecondsField) + other.mid(kCacheSecondsField);
    });

    CTakeVerdicts verdicts;
    CReviewEvents events;
    CReportList list;
    list.Cells().BeginFill(2, 2);
    list.Cells().SetCellText(0, 1, u"good");
    list.Cells().SetCellText(1, 1, u"clipped");
    list.Cells().EndFill();
    CTakeFolderWatches watches;
    CTakeMarks marks(list, verdicts, events, watches);
    marks.SetTakeFolder(folder);
    list.resize(400, 200);
    const auto barAt = [&](int row) {
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        return list.viewport()->grab().toImage().pixelColor(
            cell.left() + CTakeMarkDelegate::kBarWidth / 2, cell.center().y());
    };
    const auto isRed = [&](int row) { return barAt(row).red() > 2 * barAt(row).green(); };
    const auto isGreen = [&](int row) { return barAt(row).green() > 2 * barAt(row).red(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return isRed(0); }, 5000));
    EXPECT_TRUE(isGreen(1));

    WriteTakeFile(folder + "/clipped.wav", planted_verdicts::ClippedTake());
    EXPECT_TRUE(QTest::qWaitFor([&] { return isRed(1); }, 5000));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/clipped.wav").constData(), &info), 0);
    const QList<QByteArray> kept = VerdictCacheLine(folder, "clipped.wav");
    ASSERT_GT(kept.size(), kCacheChangedField);
    EXPECT_EQ(
        kept[kCacheChangedField],
        QByteArray::number(qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec))
        << "the window kept the new take's verdict in the folder's cache";
}

// Two windows in one process judge their takes each in its own store: a verdict of one is
// never the other's, and a store closed while its workers still judge is told nothing after.
TEST(TakeVerdictsTest, EachStoreKeepsItsOwnVerdictsAndOneGoneBeforeItsWorkersEndGetsNone) {
    QTemporaryDir root;
    const QString path = root.filePath("take.wav");
    WriteTakeFile(path, synthetic::Framed(synthetic::Sine(1, -6)));
    TakeOutcome outcome;
    outcome.fileName = path;
    for (int i = 0; i < 8; ++i) {
        CTakeVerdicts gone;
        gone.Judge(outcome);
        gone.MarkVerdict(path);
    }
    CTakeVerdicts judging;
    CTakeVerdicts other;
    int otherJudged = 0;
    QObject::connect(&other, &CTakeVerdicts::Judged, [&] { ++otherJudged; });
    judging.Judge(outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return judging.Find(path) != nullptr; }, 5000));
    EXPECT_EQ(judging.Find(path)->Grade(), TakeVerdict::Rating::ok);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(other.Find(path), nullptr);
    EXPECT_EQ(otherJudged, 0);
}

class VerdictStoreInputs : public ::testing::TestWithParam<PlantedVerdictInput> {};

// The marks of a list whose take folder holds something planted: painting never waits on it
// (the cache is read and the takes looked at on a worker), every take gets the verdict of the
// file as it is now or none when it cannot be read, and the cache is written anew.
TEST_P(VerdictStoreInputs, MarksTheTakesAsTheyAreAndRebuildsTheCache) {
    const PlantedVerdictInput& input = GetParam();
    if (input.needsPermissionChecks && ::geteuid() == 0) {
        GTEST_SKIP() << "running as root: a take of mode 000 stays readable to this process, so "
                        "this row shows nothing here (the --manifest table runs it without "
                        "root's override)";
    }
    QTemporaryDir root;
    const QString folder = root.filePath("takes");
    ASSERT_NO_FATAL_FAILURE(planted_verdicts::MakeJudgedFolder(folder));
    input.plant(folder);

    CTakeVerdicts verdicts;
    CReviewEvents events;
    QSet<QString> judged;
    const QMetaObject::Connection noted = QObject::connect(
        &verdicts, &CTakeVerdicts::Judged, [&](const QString& path) { judged.insert(path); });
    CReportList list;
    list.Cells().BeginFill(2, 2);
    list.Cells().SetCellText(0, 1, u"good");
    list.Cells().SetCellText(1, 1, u"clipped");
    list.Cells().EndFill();
    CTakeFolderWatches watches;
    CTakeMarks marks(list, verdicts, events, watches);
    marks.SetTakeFolder(folder);
    list.resize(400, 200);
    const QString good = marks.TakeFileOf(0);
    const QString clipped = marks.TakeFileOf(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            list.viewport()->grab();
            return judged.contains(good) && judged.contains(clipped);
        },
        10000));
    QObject::disconnect(noted);
    const TakeVerdict* clippedVerdict = verdicts.MarkVerdict(clipped);
    ASSERT_TRUE(clippedVerdict);
    EXPECT_EQ(clippedVerdict->Text(), "clipped 882\u00D7");
    const TakeVerdict* goodVerdict = verdicts.MarkVerdict(good);
    if (input.goodVerdict) {
        ASSERT_TRUE(goodVerdict);
        EXPECT_EQ(goodVerdict->Text(), QString::fromUtf8(input.goodVerdict));
    } else {
        EXPECT_FALSE(goodVerdict) << "judged from the cache: " << goodVerdict->Text().toStdString();
    }
    ExpectCacheRebuilt(folder, input);
}

INSTANTIATE_TEST_SUITE_P(Planted, VerdictStoreInputs, ::testing::ValuesIn(PlantedVerdictInputs()),
                         [](const ::testing::TestParamInfo<PlantedVerdictInput>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

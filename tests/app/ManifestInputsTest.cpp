#include "tests/support/ChildPeakMemory.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PlantedVerdictInputs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <thread>

namespace {

constexpr int kNoPermissionChecks = 125;

// Ends a program that still runs after a minute: a list that hangs fails, not the test run.
void EndAfterAMinute(pid_t pid) {
    for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
}

// Root reads a file of mode 000: the program is started without that override, or ends at
// once with kNoPermissionChecks when it cannot be taken away.
void WithoutPermissionOverride() {
    if (::geteuid() == 0 && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
                             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)) {
        _exit(kNoPermissionChecks);
    }
}

class ManifestInputs : public ::testing::TestWithParam<PlantedVerdictInput> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        WriteFile(Workbook(), "prompt good,good\nprompt clipped,clipped\n");
        ASSERT_NO_FATAL_FAILURE(planted_verdicts::MakeJudgedFolder(m_root.filePath("list")));
    }
    QString Workbook() const { return m_root.filePath("list.csv"); }
    QString Folder() const { return m_root.filePath("list"); }

    // `sonimer --manifest` of the workbook, the list going to list.tsv.
    ChildRun List(const std::function<void()>& inChild = {}) {
        return RunForPeakMemory(SONIMER_EXECUTABLE,
                                {"--manifest", Workbook().toStdString(), "--output",
                                 m_root.filePath("list.tsv").toStdString()},
                                EndAfterAMinute, inChild);
    }

    QTemporaryDir m_root;
};

// A list made with something planted in the take folder returns, in bounded memory, with the
// verdicts of the takes as they are now, and the cache is written anew.
TEST_P(ManifestInputs, ListsTheTakesAsTheyAreAndRebuildsTheCache) {
    const PlantedVerdictInput& input = GetParam();
    const ChildRun unplanted = List();
    ASSERT_EQ(unplanted.status, 1) << "the clipped take is a fault";
    GetParam().plant(Folder());
    const ChildRun run =
        List(input.needsPermissionChecks ? WithoutPermissionOverride : std::function<void()>());
    if (run.status == kNoPermissionChecks) {
        GTEST_SKIP() << "running as root, and root's permission override cannot be dropped "
                        "here: a take of mode 000 stays readable, so this row shows nothing";
    }
    ASSERT_EQ(run.status, 1) << "-1: the list hung or crashed";
    EXPECT_LT(run.peakKilobytes - unplanted.peakKilobytes, 64L << 10);
    const QString list = QString::fromUtf8(ReadFileBytes(m_root.filePath("list.tsv")));
    EXPECT_TRUE(list.contains("clipped.wav\tprompt clipped\t1.60\tlist\t2\tclipped 882×\t"))
        << list.toStdString();
    if (input.goodVerdict) {
        EXPECT_TRUE(list.contains("good.wav\tprompt good\t1.60\tlist\t1\t" +
                                  QString::fromUtf8(input.goodVerdict) + '\t'))
            << list.toStdString();
    } else {
        EXPECT_FALSE(list.contains("good.wav")) << list.toStdString();
    }
    ExpectCacheRebuilt(Folder(), input);
}

INSTANTIATE_TEST_SUITE_P(Planted, ManifestInputs, ::testing::ValuesIn(PlantedVerdictInputs()),
                         [](const ::testing::TestParamInfo<PlantedVerdictInput>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

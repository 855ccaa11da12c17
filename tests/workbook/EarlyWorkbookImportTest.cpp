#include "workbook/EarlyWorkbookImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

class EarlyWorkbookImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("prompts.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("Hello,utt_1\nWorld,utt_2\n"), 24);
    }

    QTemporaryDir folder;
    QString path;
};

// Taken long after its read is over, the import does what it is given on its own thread, with
// the sheets it read, and once only.
TEST_F(EarlyWorkbookImportTest, ATakeAfterTheReadRunsItsWorkOnTheImportsThread) {
    EarlyWorkbookImport early(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::promise<std::size_t> rows;
    std::thread::id worker;
    std::unique_ptr<WorkbookImportThread> import =
        early.Take([&](const WorkbookImportThread*, const ImportedWorkbook& workbook) {
            worker = std::this_thread::get_id();
            rows.set_value(workbook.sheets.empty() ? 0 : workbook.sheets[0].sheet->RowCount());
        });
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(rows.get_future().get(), 2u);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(import->Result().Opened());
    EXPECT_EQ(early.Take([](const WorkbookImportThread*, const ImportedWorkbook&) {}), nullptr);
}

// Work given ahead runs on the import's thread once the read is over, whether it was given
// before or after that, and the work taken over later finds what it made.
TEST_F(EarlyWorkbookImportTest, WorkAheadRunsBeforeTheTakenWorkAndHandsItOn) {
    for (const int wait : {0, 50}) {
        EarlyWorkbookImport early(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        std::size_t rowsAhead = 0;
        std::thread::id aheadThread;
        early.WorkAhead([&](const WorkbookImportThread*, const ImportedWorkbook& workbook) {
            aheadThread = std::this_thread::get_id();
            rowsAhead = workbook.sheets.empty() ? 0 : workbook.sheets[0].sheet->RowCount();
        });
        std::promise<std::size_t> seen;
        std::unique_ptr<WorkbookImportThread> import =
            early.Take([&](const WorkbookImportThread*, const ImportedWorkbook&) {
                EXPECT_EQ(aheadThread, std::this_thread::get_id());
                seen.set_value(rowsAhead);
            });
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(seen.get_future().get(), 2u) << "wait " << wait;
    }
}

// One never taken (the window did not open it) ends with its owner, its thread with it, also
// when work was given ahead.
TEST_F(EarlyWorkbookImportTest, OneNeverTakenEndsWithoutWaitingForever) {
    for (const int wait : {0, 50}) {
        EarlyWorkbookImport early(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    EarlyWorkbookImport early(path);
    early.WorkAhead([](const WorkbookImportThread*, const ImportedWorkbook&) {});
}

} // namespace

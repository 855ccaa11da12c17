// `sonimer --dump` run as the real executable on fixture workbooks.
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>

namespace {

struct DumpResult {
    int status = -1;
    std::string out;
    std::string err;
};

DumpResult Dump(const std::string& file) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(SONIMER_EXECUTABLE, {"--dump", QString::fromStdString(file)});
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

const std::string kEmpty(10, ' ');

TEST(WorkbookDump, PrintsSheetHeadersAndRowsSkippingChartSheets) {
    const DumpResult result = Dump(FixturePath("built-chart-sheet.xls"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "# 0\tFirst\t0\t0\n"
                          "# 1\tCaf\u00e9\t1\t1\n"
                          "1.000000\n");
}

// Escapes keep one row per line and one TAB between cells; a lone surrogate prints as U+FFFD
// while a valid pair prints as its character.
TEST(WorkbookDump, EscapesTextAndRepairsBrokenUtf16) {
    const DumpResult result = Dump(FixturePath("built-records.xls"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string row6 = "x\uFFFDy\t\U0001F600\t" + kEmpty + "\t" + kEmpty + "\n";
    const std::string row7 = kEmpty + "\t" + kEmpty + "\t" + kEmpty + "\ta\\tb\\\\c\\nd\\re\n";
    EXPECT_NE(result.out.find("# 0\tCells\t8\t4\nLabel caf\u00e9\tLabel \u63d0\u793a\tRich "
                              "text\ttake-01\n1.500000\t"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\n" + row6 + row7), std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - row7.size()), row7);
}

TEST(WorkbookDump, FailureNamesTheFileAndTheReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"bad-not-compound.xls", "no compound file header"},
                          Case{"bad-encrypted.xls", "password"},
                          Case{"no-such-workbook.xls", "No such file or directory"}}) {
        const DumpResult result = Dump(FixturePath(c.file));
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_TRUE(result.out.empty()) << c.file;
        EXPECT_NE(result.err.find(c.file), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
}

TEST(WorkbookDump, WorkbookWithoutWorksheetsPrintsNothing) {
    const DumpResult result = Dump(FixturePath("bad-no-workbook-stream.xls"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

} // namespace

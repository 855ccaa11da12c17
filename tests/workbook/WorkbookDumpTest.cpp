// `sonimer --dump` run as the real executable on fixture workbooks and built ones, and in this
// process where the memory is made to run out.
#include "app/WorkbookDump.h"
#include "app/CCommandLine.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunOutOfMemoryAt.h"
#include "tests/support/ZipImage.h"
#include "workbook/reader/NumberFormat.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fstream>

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

// An .xls sheet prints the grid of its Dimensions record: 20 x 8 where the cells reach 19 x 4,
// one row for a blank cell alone, and a header alone for an empty record.
TEST(WorkbookDump, XlsSheetsPrintTheGridOfTheirDimensions) {
    const DumpResult result = Dump(FixturePath("built-dimensions.xls"));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto row = [](std::vector<std::string> cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += (i > 0 ? "\t" : "") + cells[i];
        }
        return line + "\n";
    };
    const std::vector<std::string> empty(8, kEmpty);
    std::vector<std::string> first = empty;
    first[0] = "top";
    std::vector<std::string> last = empty;
    last[3] = "last cell";
    std::string expected = "# 0\tReach\t20\t8\n" + row(first);
    for (int r = 1; r < 20; ++r) {
        expected += row(r == 18 ? last : empty);
    }
    expected += "# 1\tBlank\t1\t1\n" + kEmpty + "\n# 2\tNone\t0\t0\n";
    EXPECT_EQ(result.out, expected);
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

// Two sheets of an .xlsx: a small one, and one whose single cell sits in the far corner of the
// largest grid a sheet can have.
std::string SmallAndCornerSheets() {
    const auto sheet = [](const char* cell) {
        return std::string("<worksheet><sheetData><row r=\"1\"><c r=\"") + cell +
               "\"><v>7</v></c></row></sheetData></worksheet>";
    };
    static const std::string small = sheet("A1");
    static const std::string corner = sheet("XFD1048576");
    return ZipImage(
        {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>"
                             "<sheet name=\"Small\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "<sheet name=\"Corner\" sheetId=\"2\" r:id=\"rId2\"/>"
                             "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships>"
          "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
          "</Relationships>"},
         {"xl/worksheets/sheet1.xml", small},
         {"xl/worksheets/sheet2.xml", corner}});
}

// A grid past the cells a dump prints stops it before the sheet's header, naming the sheet
// and the cells; the sheets before it are printed.
TEST(WorkbookDump, StopsBeforeTheSheetThatTakesTheCellsPastTheLimit) {
    QTemporaryDir root;
    const std::string file = root.filePath("corner.xlsx").toStdString();
    std::ofstream(file, std::ios::binary) << SmallAndCornerSheets();
    const DumpResult result = Dump(file);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "# 0\tSmall\t1\t1\n7\n");
    EXPECT_EQ(result.err, "sonimer: cannot dump " + file +
                              ": sheet 1 (Corner) of 1048576 rows by 16384 columns brings the "
                              "workbook to 17179869185 cells, past the 100000000 that --dump "
                              "prints\n");
}

// Memory that runs out while a sheet is printed fails the dump as a workbook too large to
// open, after the sheets printed before it.
TEST(WorkbookDump, MemoryThatRunsOutIsTooLargeToOpen) {
    const std::string file = FixturePath("built-chart-sheet.xls");
    std::string arguments[] = {"sonimer", "--dump", file};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
    const CCommandLine commandLine(3, argv);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = 0;
    {
        const RunOutOfMemoryAt failure(ImportStep::Dump, 1);
        status = RunWorkbookDump(commandLine, {});
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "# 0\tFirst\t0\t0\n");
    EXPECT_EQ(err, "sonimer: cannot open " + file + ": too large to open\n");
}

} // namespace

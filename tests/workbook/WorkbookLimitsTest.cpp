// Workbooks that expand to far more than their files: every limit holds for the whole text,
// nesting and grid, the texts that are read are right, and `sonimer --dump` reads each of
// them in bounded memory.
#include "tests/support/ChildPeakMemory.h"
#include "tests/support/LargeWorkbooks.h"
#include "tests/support/PrivateServer.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"
#include "workbook/reader/XmlReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using Check = std::function<void(const Workbook&)>;

struct LimitCase {
    LargeWorkbook (*make)();
    WorkbookError error;
    Check check; // of the workbook read, when it opens
    // The dump's exit status, when its peak is measured: a dump prints every text of every
    // cell, which for a 1 MiB text in ten thousand cells is ten gigabytes.
    std::optional<int> dumpStatus;
};

std::u16string TextAt(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                      std::uint32_t column) {
    return CellText(workbook.SheetAt(sheet)->CellAt(row, column));
}

const std::u16string kMebi(1u << 20, u'm');

LargeWorkbook Csv32() {
    return CsvOfOneCharacterFields(32u << 20);
}

LargeWorkbook Csv255() {
    return CsvOfOneCharacterFields(255u << 20);
}

const LimitCase kCases[] = {
    {OdsRepeatedLongRow, WorkbookError::None,
     [](const Workbook& book) {
         const Sheet& sheet = *book.SheetAt(0);
         EXPECT_EQ(sheet.RowCount(), 16000u);
         EXPECT_EQ(sheet.ColumnCount(), 1u);
         EXPECT_EQ(TextAt(book, 0, 15999, 0), kMebi);
         // The text is held once, however many cells show it.
         EXPECT_EQ(sheet.CellAt(0, 0).AsWideText(), sheet.CellAt(15999, 0).AsWideText());
     },
     std::nullopt},
    {XlsxSharedStringInManyCells, WorkbookError::None,
     [](const Workbook& book) {
         EXPECT_EQ(book.SheetAt(0)->RowCount(), 10000u);
         EXPECT_EQ(TextAt(book, 0, 9999, 0), kMebi);
     },
     std::nullopt},
    {XlsxFiftyDeepSheets, WorkbookError::None,
     [](const Workbook& book) {
         ASSERT_EQ(book.SheetCount(), 50u);
         EXPECT_EQ(book.SheetAt(49)->RowCount(), 1048576u);
         EXPECT_EQ(TextAt(book, 49, 1048575, 0), u"5");
         EXPECT_EQ(TextAt(book, 49, 0, 0), u"          ");
     },
     std::nullopt},
    {OdsSpaceFlood, WorkbookError::None,
     [](const Workbook& book) {
         // The cell keeps what a cell can hold: its "x" and the first spaces.
         const std::u16string text = TextAt(book, 0, 0, 0);
         EXPECT_EQ(text.size(), Cell::kMaxTextLength);
         EXPECT_EQ(text.substr(0, 3), u"x  ");
     },
     0},
    {XlsxNeverClosed, WorkbookError::XmlTooDeep, nullptr, 1},
    {Csv32, WorkbookError::None,
     [](const Workbook& book) {
         const Sheet& sheet = *book.SheetAt(0);
         EXPECT_EQ(sheet.RowCount(), (32u << 20) / 1024);
         EXPECT_EQ(sheet.ColumnCount(), 512u);
         EXPECT_EQ(TextAt(book, 0, 0, 1), u"b");
         EXPECT_EQ(TextAt(book, 0, sheet.RowCount() - 1, 511), u"r");
         EXPECT_EQ(TextAt(book, 0, sheet.RowCount(), 0), u"          ");
     },
     0},
    // Its 133 million cells are past what --dump prints: the dump says so and exits 1.
    {Csv255, WorkbookError::None,
     [](const Workbook& book) {
         const Sheet& sheet = *book.SheetAt(0);
         EXPECT_EQ(sheet.RowCount(), (255u << 20) / 1024);
         EXPECT_EQ(TextAt(book, 0, sheet.RowCount() - 1, 511), u"r");
     },
     1},
};

std::string WriteFile(const QTemporaryDir& root, const LargeWorkbook& book) {
    const std::string path = root.filePath(QString::fromStdString(book.name)).toStdString();
    std::ofstream(path, std::ios::binary) << book.bytes;
    return path;
}

TEST(WorkbookLimits, LargeWorkbooksReadWithinTheirLimits) {
    QTemporaryDir root;
    for (const LimitCase& c : kCases) {
        const LargeWorkbook book = c.make();
        SCOPED_TRACE(book.name);
        const std::unique_ptr<Workbook> workbook = OpenWorkbookFile(WriteFile(root, book));
        ASSERT_EQ(workbook->Error(), c.error) << WorkbookErrorText(workbook->Error());
        if (c.check) {
            c.check(*workbook);
        }
    }
}

// The run's peak beyond the idle one stays under 300 MB, or for a text file under csvTimes its
// size; what it came to is printed.
void ExpectPeakWithin(const ChildRun& run, const ChildRun& idle, const LargeWorkbook& book,
                      long csvTimes, const char* what) {
    const long limit =
        book.name.ends_with(".csv") ? long(csvTimes * book.bytes.size() / 1024) : 300L << 10;
    EXPECT_LT(run.peakKilobytes - idle.peakKilobytes, limit);
    std::printf("%s, %s: peak %ld MB, %ld MB over the idle program\n", what, book.name.c_str(),
                run.peakKilobytes >> 10, (run.peakKilobytes - idle.peakKilobytes) >> 10);
}

// --dump reads and prints each of them in a bounded peak: 300 MB, or for a text file five
// times its size, beyond what the program holds before it reads anything (a dump of a one-cell
// text file).
TEST(WorkbookLimits, DumpOfEachLargeWorkbookStaysInBoundedMemory) {
    QTemporaryDir root;
    const ChildRun idle =
        RunForPeakMemory(SONIMER_EXECUTABLE, {"--dump", WriteFile(root, {"one.csv", "one\n"})});
    ASSERT_EQ(idle.status, 0);
    for (const LimitCase& c : kCases) {
        if (!c.dumpStatus) {
            continue;
        }
        const LargeWorkbook book = c.make();
        SCOPED_TRACE(book.name);
        const ChildRun run =
            RunForPeakMemory(SONIMER_EXECUTABLE, {"--dump", WriteFile(root, book)});
        EXPECT_EQ(run.status, *c.dumpStatus);
        ExpectPeakWithin(run, idle, book, 5, "dump");
    }
}

// A text file's fields of every length class read back whole, quoted or not, empty ones empty.
TEST(WorkbookLimits, TextFieldsOfAnyLengthReadBackWhole) {
    const std::size_t lengths[] = {1, 127, 128, 16383, 16384, 70000};
    std::string file;
    for (const std::size_t length : lengths) {
        file += std::string(length, 'a') + ",,\"" + std::string(length, 'q') + "\"\n";
    }
    const std::unique_ptr<Workbook> workbook =
        OpenWorkbookMemory(file.data(), file.size(), "lengths.csv");
    ASSERT_EQ(workbook->Error(), WorkbookError::None);
    for (std::uint32_t row = 0; row < std::size(lengths); ++row) {
        SCOPED_TRACE(lengths[row]);
        EXPECT_EQ(TextAt(*workbook, 0, row, 0), std::u16string(lengths[row], u'a'));
        EXPECT_EQ(TextAt(*workbook, 0, row, 1), u"          ");
        EXPECT_EQ(TextAt(*workbook, 0, row, 2), std::u16string(lengths[row], u'q'));
    }
    EXPECT_EQ(workbook->SheetAt(0)->ValueCount(), 2 * std::size(lengths));
}

// The window opens each of them and lives, in a bounded peak: 300 MB, or for a text file ten
// times its size, beyond what the window holds with a one-cell list. The window is ended once
// it has opened the workbook and gone idle.
TEST(WorkbookLimits, WindowOpensEachLargeWorkbookInBoundedMemory) {
    ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
    QTemporaryDir root;
    const auto open = [&](const LargeWorkbook& book) {
        return RunForPeakMemory(SONIMER_EXECUTABLE, {WriteFile(root, book)}, [](pid_t pid) {
            // Idle, the window has shown the workbook, or the message why it cannot.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            WaitUntilIdle(pid);
            ::kill(pid, SIGTERM);
        });
    };
    const ChildRun idle = open({"one.csv", "one\n"});
    ASSERT_EQ(idle.status, 0);
    for (const LimitCase& c : kCases) {
        const LargeWorkbook book = c.make();
        SCOPED_TRACE(book.name);
        const ChildRun run = open(book);
        EXPECT_EQ(run.status, 0);
        ExpectPeakWithin(run, idle, book, 10, "window");
    }
}

// Texts past what one workbook holds fail it as too large, whatever cells they are spread over.
TEST(WorkbookLimits, TextsPastTheWorkbookLimitFailItAsTooLarge) {
    using namespace large_workbooks;
    // 160 cells of 1 MiB each, past the 128 MiB (64 Mi UTF-16 units) the arena takes.
    std::string rows;
    for (int i = 0; i < 160; ++i) {
        rows += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
                std::string(1u << 20, char('a' + i % 26)) +
                "</text:p></table:table-cell>"
                "</table:table-row>";
    }
    const std::string image = Ods(rows);
    const std::unique_ptr<Workbook> workbook =
        OpenWorkbookMemory(image.data(), image.size(), "many.ods");
    EXPECT_EQ(workbook->Error(), WorkbookError::TooLarge);
    EXPECT_EQ(workbook->SheetCount(), 0u);
}

// Nesting up to the limit is read; one level more is refused, and the refusal says why.
TEST(WorkbookLimits, NestingPastTheLimitIsRefusedAsTooDeep) {
    using namespace large_workbooks;
    for (const int depth : {kMaxXmlDepth, kMaxXmlDepth + 1}) {
        // worksheet, sheetData, row and c are four levels; the rest unknown elements in c.
        const std::size_t inner = std::size_t(depth - 4);
        const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\">"
                                  "<v>ok</v>" +
                                  Repeated("<x>", inner) + Repeated("</x>", inner) +
                                  "</c></row></sheetData></worksheet>";
        const std::string image = Xlsx({sheet});
        const std::unique_ptr<Workbook> workbook =
            OpenWorkbookMemory(image.data(), image.size(), "deep.xlsx");
        SCOPED_TRACE(depth);
        ASSERT_EQ(workbook->Error(),
                  depth <= kMaxXmlDepth ? WorkbookError::None : WorkbookError::XmlTooDeep);
        if (depth <= kMaxXmlDepth) {
            EXPECT_EQ(TextAt(*workbook, 0, 0, 0), u"ok");
        } else {
            EXPECT_STREQ(WorkbookErrorText(workbook->Error()),
                         "the workbook's XML nests more than 256 levels deep");
        }
    }
}

} // namespace

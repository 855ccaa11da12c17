// Prompt lists in .xlsx, .ods, .csv and .tsv, written by real programs, read through the one
// workbook interface; and hostile archives, XML and text, each with its outcome.
#include "tests/support/FixturePath.h"
#include "tests/support/ZipImage.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/TextWorkbook.h"
#include "workbook/reader/WorkbookFile.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include <string>
#include <vector>

namespace {

// Ten spaces, the text that the expected lists give for a cell holding nothing, so a gap in a grid
// shows up in a rendered line and cannot pass for an empty string.
const std::u16string kEmpty(10, u' ');

// Every sheet's title, size and cell texts, row by row.
std::vector<std::u16string> Render(const Workbook& workbook) {
    // One flat list comes out: a header line for a sheet, then one line per row with `|` between
    // cells. A sheet of 0 rows adds its header alone, as the `# list 0x0` of an empty text does.
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        const Sheet& sheet = *workbook.SheetAt(i);
        // Just the last decimal digit of each size is written: 7 rows by 4 columns give `7x4`, but
        // 12 rows would give `2x4`. Expected lists therefore need sheets of under ten rows and
        // columns for the header to say the true size.
        lines.push_back(u"# " + SheetTitle(sheet) + u" " +
                        std::u16string(u"0123456789").substr(sheet.RowCount() % 10, 1) + u"x" +
                        std::u16string(u"0123456789").substr(sheet.ColumnCount() % 10, 1));
        for (std::uint32_t r = 0; r < sheet.RowCount(); ++r) {
            std::u16string line;
            for (std::uint32_t c = 0; c < sheet.ColumnCount(); ++c) {
                if (c > 0) {
                    line += u'|';
                }
                // Every position of the grid is asked for, stored or not, so rows 3 to 5 of the
                // prompts, which hold nothing, still render as lines.
                line += CellText(sheet.CellAt(r, c));
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// The cells of tools/fixtures/prompts.fods as each spreadsheet format gives them: numbers that
// are whole as integers, Booleans as 1 and 0, an empty cell as ten spaces.
const std::vector<std::u16string> kSpreadsheetPrompts = {
    u"# Prompts 7x4",
    u"你好，世界|1|3.500000|1",
    u"Line one\nline two|take-02|-12|0",
    u"café \"quoted\", comma; tab|007|" + kEmpty + u"|10000000000.000000",
    kEmpty + u"|" + kEmpty + u"|" + kEmpty + u"|" + kEmpty,
    kEmpty + u"|" + kEmpty + u"|" + kEmpty + u"|" + kEmpty,
    kEmpty + u"|" + kEmpty + u"|" + kEmpty + u"|" + kEmpty,
    u"after the gap|6|" + kEmpty + u"|" + kEmpty,
    u"# 第二页 1x2",
    u"second|0.250000",
};

class SpreadsheetFixture : public testing::TestWithParam<const char*> {};

// A real number's text takes the decimal separator it is handed, whatever the process's C
// locale: several bytes of one (U+066B) as one character, and digits on either side of it
// as the full stop's.
TEST(CellTextTest, ARealTakesTheSeparatorItIsHanded) {
    const struct {
        std::u16string decimalPoint;
        double value;
        std::u16string text;
    } cases[] = {
        {u".", 3.5, u"3.500000"},
        {u",", -1234567.25, u"-1234567,250000"},
        {u"\u066B", 0.25, u"0\u066B250000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellText(Cell::FromReal(c.value), NumberFormat{c.decimalPoint}), c.text);
    }
    EXPECT_EQ(CellText(Cell::FromInteger(1234), NumberFormat{u","}), u"1234");
}

// printf's "%.6f" of value in the C locale, widened.
std::u16string Printf(double value) {
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return std::u16string(buffer, buffer + length);
}

// Every real number reads as printf writes it: ties between two millionths (0.0078125 is
// 2^-7), signs of zero and of numbers that round to it, the smallest and largest doubles, and
// numbers on either side of 2^53 and 2^63; then a sweep over every binary exponent.
TEST(CellTextTest, ARealReadsAsPrintfWritesIt) {
    const double awkward[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              2.0 / 3.0,
                              0.0000005,
                              0.0000015,
                              0.0078125,
                              -0.0078125,
                              0.0234375,
                              1.0000005,
                              999999.9999995,
                              -1e-9,
                              4.9e-324,
                              -4.9e-324,
                              2.2250738585072014e-308,
                              9007199254740993.0,
                              9223372036854774784.0,
                              9223372036854775808.0,
                              1e19,
                              -1e300,
                              1.7976931348623157e308,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double value : awkward) {
        EXPECT_EQ(CellText(Cell::FromReal(value)), Printf(value)) << value;
    }
    std::mt19937_64 random(35);
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        for (int i = 0; i < 8; ++i) {
            const double value = std::ldexp(1.0 + double(random() >> 11) * 0x1p-53, exponent);
            ASSERT_EQ(CellText(Cell::FromReal(i % 2 == 0 ? value : -value)),
                      Printf(i % 2 == 0 ? value : -value))
                << value;
        }
    }
    for (const std::int32_t value : {0, -7, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(CellText(Cell::FromInteger(value)),
                  Printf(value).substr(0, Printf(value).find(u'.')));
    }
}

TEST_P(SpreadsheetFixture, GivesTheCellsAsTyped) {
    const auto workbook = OpenWorkbookFile(FixturePath(GetParam()));
    // The error is asserted before rendering, so a file that does not open fails with its reason
    // and not with a long difference of lists.
    ASSERT_EQ(workbook->Error(), WorkbookError::None) << WorkbookErrorText(workbook->Error());
    EXPECT_EQ(Render(*workbook), kSpreadsheetPrompts);
}

// openpyxl's file also holds a chart sheet, which is no sheet of the list.
INSTANTIATE_TEST_SUITE_P(Writers, SpreadsheetFixture,
                         testing::Values("libreoffice-prompts.xlsx", "libreoffice-prompts.ods",
                                         "gnumeric-prompts.xlsx", "gnumeric-prompts.ods",
                                         "openpyxl-prompts.xlsx", "xlsxwriter-prompts.xlsx"));

// A text file has no sheet name of its own, so title is the file's name without its extension.
struct TextCase {
    const char* file;
    const char16_t* title;
};

class TextFixture : public testing::TestWithParam<TextCase> {};

// Comma, semicolon and TAB; UTF-8, GB18030 and UTF-16 with a byte order mark: every cell is
// the text the file holds, quotes and line breaks undone.
TEST_P(TextFixture, GivesEveryFieldAsText) {
    const auto workbook = OpenWorkbookFile(FixturePath(GetParam().file));
    ASSERT_EQ(workbook->Error(), WorkbookError::None) << WorkbookErrorText(workbook->Error());
    // Numbers stay as written here, 3.5 and 10000000000, where the spreadsheet formats give
    // 3.500000 and 10000000000.000000: a text file has no number cells, so nothing is parsed and
    // printed again.
    std::vector<std::u16string> expected = {
        std::u16string(u"# ") + GetParam().title + u" 7x4",
        u"你好，世界|1|3.5|1",
        u"Line one\nline two|take-02|-12|0",
        u"café \"quoted\", comma; tab|007|" + kEmpty + u"|10000000000",
    };
    // Three rows of text, these three blank ones and the last row make up the 7 of the header. A
    // blank line is as wide as the widest row, four cells.
    expected.insert(expected.end(), 3, kEmpty + u"|" + kEmpty + u"|" + kEmpty + u"|" + kEmpty);
    expected.push_back(u"after the gap|6|" + kEmpty + u"|" + kEmpty);
    EXPECT_EQ(Render(*workbook), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TextFixture,
    testing::Values(TextCase{"libreoffice-prompts-utf8.csv", u"libreoffice-prompts-utf8"},
                    TextCase{"libreoffice-prompts-gb18030.csv", u"libreoffice-prompts-gb18030"},
                    TextCase{"libreoffice-prompts-utf16.csv", u"libreoffice-prompts-utf16"},
                    TextCase{"libreoffice-prompts.tsv", u"libreoffice-prompts"}));

// The size is passed along with the pointer, so a text may hold NUL bytes, as UTF-16 does. The
// default name is what makes the title `list` in the expected lines.
std::unique_ptr<Workbook> OpenText(const std::string& text, const char* name = "list.txt") {
    return OpenWorkbookMemory(text.data(), text.size(), name);
}

TEST(TextWorkbook, SeparatorQuotesLineEndsAndOneColumnLists) {
    struct Case {
        std::string text;
        std::vector<std::u16string> lines;
    };
    // What the less obvious cases pin down: a comma in one line but not in the next leaves a list
    // of one column; a lone CR ends a row, and the empty field after the trailing comma adds no
    // third column; a quote left open runs to the end of the text, TAB included; a last row needs
    // no line end. The UTF-16 case gives its length, 8, because a plain literal would end at its
    // first NUL.
    const std::vector<Case> cases = {
        {"a;b\r\nc;\"d;e\"\r\n", {u"# list 2x2", u"a|b", u"c|d;e"}},
        {"one prompt, with a comma\nanother\n",
         {u"# list 2x1", u"one prompt, with a comma", u"another"}},
        {"\xEF\xBB\xBFx,\"say \"\"hi\"\"\",\ry,z", {u"# list 2x2", u"x|say \"hi\"", u"y|z"}},
        {"a\tb\nc\t\"open quote\tto the end", {u"# list 2x2", u"a|b", u"c|open quote\tto the end"}},
        {std::string("\xFE\xFF\x00h\x00,\x00i", 8), {u"# list 1x2", u"h|i"}},
        {"", {u"# list 0x0"}},
    };
    for (const Case& c : cases) {
        const auto workbook = OpenText(c.text);
        ASSERT_EQ(workbook->Error(), WorkbookError::None) << c.text;
        EXPECT_EQ(Render(*workbook), c.lines) << c.text;
    }
}

TEST(TextWorkbook, BinaryAndUndecodableFilesAreRefused) {
    const std::string lead(200, 'a');
    for (const std::string& text :
         {std::string("a,b\0c", 5), std::string("\xFF\xFE\x41", 3), std::string("\x81\x20"),
          lead + std::string("\0,", 2) + lead, lead + ",\xC3(" + lead}) {
        EXPECT_EQ(OpenText(text)->Error(), WorkbookError::NotText);
    }
}

// text in the encoding iconv calls code, after the byte order mark bom.
std::string Encode(const std::u16string& text, const char* code, const std::string& bom) {
    // Naming the byte order keeps iconv from looking for a mark in the input. It has to match how
    // char16_t lies in memory, so this helper counts on a little-endian machine.
    iconv_t converter = ::iconv_open(code, "UTF-16LE");
    // Four bytes for each UTF-16 unit are enough for the encodings used here: UTF-8 needs at most
    // three per unit, GB18030 four and UTF-16 two.
    std::string out(text.size() * 4, '\0');
    // iconv takes a pointer to non-const characters but does not write to its input, so the const
    // can be cast away.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* target = out.data();
    std::size_t targetLeft = out.size();
    EXPECT_NE(::iconv(converter, &in, &inLeft, &target, &targetLeft), std::size_t(-1)) << code;
    ::iconv_close(converter);
    // iconv has lowered targetLeft by the bytes it wrote, so this cuts off the unused end of the
    // buffer.
    out.resize(out.size() - targetLeft);
    return bom + out;
}

// The file is read a block of 1 MiB at a time: characters that the end of a block cuts, at
// every byte of a character of up to four bytes, read whole in every encoding.
TEST(TextWorkbook, CharactersCutByTheEndOfAReadBlockReadWhole) {
    struct Encoding {
        const char* code;
        std::string bom;
    };
    const Encoding encodings[] = {{"UTF-8", ""},
                                  {"UTF-8", "\xEF\xBB\xBF"},
                                  {"GB18030", ""},
                                  {"UTF-16LE", "\xFF\xFE"},
                                  {"UTF-16BE", "\xFE\xFF"}};
    // The line mixes widths: in UTF-8 its characters take 3, 3, 4, 2, 1, 1 and 1 bytes, 15 in all;
    // in UTF-16 the emoji is a surrogate pair and the line takes 16.
    const std::u16string line = u"你好😀é,x\n";
    for (const Encoding& encoding : encodings) {
        for (int pad = 0; pad < 4; ++pad) {
            SCOPED_TRACE(std::string(encoding.code) + " mark " +
                         std::to_string(encoding.bom.size()) + " pad " + std::to_string(pad));
            // Zero to three characters in front move every later one against the end of the block.
            // They get a line to themselves, so the rows after it are all alike; with pad 0 that
            // line is blank and still counts as a row.
            std::u16string text(std::size_t(pad), u'p');
            text += u"\n";
            // The count is in UTF-16 units, and each repeated line encodes to more bytes than its
            // 8 units, so the file passes 1 MiB in every encoding and at least one block end falls
            // inside it.
            while (text.size() < (1u << 20)) {
                text += line;
            }
            const auto workbook = OpenText(Encode(text, encoding.code, encoding.bom));
            ASSERT_EQ(workbook->Error(), WorkbookError::None);
            const Sheet& sheet = *workbook->SheetAt(0);
            ASSERT_EQ(sheet.RowCount(), std::count(text.begin(), text.end(), u'\n'));
            // Row 0 is the padding line, so the comparison starts at row 1.
            for (std::uint32_t r = 1; r < sheet.RowCount(); ++r) {
                ASSERT_EQ(CellText(sheet.CellAt(r, 0)), u"你好😀é") << r;
                ASSERT_EQ(CellText(sheet.CellAt(r, 1)), u"x") << r;
            }
        }
    }
}

// Lines of 1,000 bytes and two comma-separated fields up to offset bytes into the file, then
// tail: what tail holds is split across the end of the first 1 MiB block read.
std::string PaddedTo(std::size_t offset, const std::string& tail) {
    std::string text;
    while (text.size() + 1000 < offset) {
        text += std::string(998, 'p') + ",\n";
    }
    return text + std::string(offset - text.size() - 2, 'p') + ",\n" + tail;
}

// The last rows of a sheet, as Render gives them.
std::vector<std::u16string> LastRows(const Workbook& workbook, std::uint32_t count) {
    const std::vector<std::u16string> lines = Render(workbook);
    return {lines.end() - count, lines.end()};
}

// Quotes, doubled quotes, separators, CR LF and a four-byte character read the same wherever
// the end of a block cuts them.
TEST(TextWorkbook, FieldsCutByTheEndOfAReadBlockSplitAsWhole) {
    const std::string tail = "\"q;\r\n\"\"\xF0\x9F\x98\x80\",z\r\nx\"y\",\"\"\r";
    const std::vector<std::u16string> rows = {u"q;\r\n\"😀|z", u"x\"y\"|" + kEmpty};
    for (std::size_t cut = 0; cut <= tail.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto workbook = OpenText(PaddedTo((1u << 20) - cut, tail));
        ASSERT_EQ(workbook->Error(), WorkbookError::None);
        EXPECT_EQ(LastRows(*workbook, 2), rows);
    }
}

// UTF-8 text is split many bytes at a time, UTF-16 text a unit at a time: records long enough
// for the first, each awkward piece at every offset in a 64-byte stretch, split alike.
TEST(TextWorkbook, LongRecordsSplitAsTheirUtf16Form) {
    const std::u16string pieces[] = {
        u"\"a quoted field, long enough to pass the end of a stretch of bytes; \"\"twice\"\"\"",
        u"x\r\ny",
        u"x\ry",
        u"x\n\ny",
        u",,\n,",
        u"\"q\"after",
        u"in\"side",
        u"\"\"",
        u"你好，世界",
        u"😀é😀",
        u"\"多\"\"字\n节\"",
        u"\"\r\n\",z",
        u"tail\"",
        u"\"open, to",
        u"\"é\"\"\",x😀\r\n"};
    for (const std::u16string& piece : pieces) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            std::u16string text = std::u16string(offset, u'p') + u"," + piece + u",";
            text += std::u16string(150, u'w') + u"," + piece + u"\n" + std::u16string(50, u'e') +
                    u"," + std::u16string(50, u'f') + u"\n" + std::u16string(50, u'g') + u",h";
            SCOPED_TRACE(std::to_string(offset));
            const auto utf8 = OpenText(Encode(text, "UTF-8", ""));
            const auto utf16 = OpenText(Encode(text, "UTF-16LE", "\xFF\xFE"));
            ASSERT_EQ(utf8->Error(), WorkbookError::None);
            ASSERT_EQ(utf16->Error(), WorkbookError::None);
            ASSERT_GT(utf8->SheetAt(0)->ColumnCount(), 1u);
            ASSERT_EQ(Render(*utf8), Render(*utf16));
        }
    }
    const auto quoted =
        OpenText(Encode(u"p," + pieces[0] + u"," + std::u16string(200, u'w'), "UTF-8", ""));
    EXPECT_EQ(CellText(quoted->SheetAt(0)->CellAt(0, 1)),
              u"a quoted field, long enough to pass the end of a stretch of bytes; \"twice\"");
}

// The separator, the encoding and a zero byte are found in the whole file, not in its first
// block alone.
TEST(TextWorkbook, BytesPastTheFirstBlockDecideTheWholeFile) {
    const std::string longRecord = "a;" + std::string(3u << 19, 'b') + "\nc;d\n";
    const auto separated = OpenText(longRecord);
    ASSERT_EQ(separated->Error(), WorkbookError::None);
    EXPECT_EQ(separated->SheetAt(0)->ColumnCount(), 2u);
    EXPECT_EQ(CellText(separated->SheetAt(0)->CellAt(1, 1)), u"d");

    const auto gb18030 = OpenText(PaddedTo(3u << 19, "\xC4\xE3\xBA\xC3,1\n"));
    ASSERT_EQ(gb18030->Error(), WorkbookError::None);
    EXPECT_EQ(LastRows(*gb18030, 1), std::vector<std::u16string>{u"你好|1"});

    EXPECT_EQ(OpenText(PaddedTo(3u << 19, std::string("x\0y", 3)))->Error(),
              WorkbookError::NotText);
}

// A source that is told to stop once all of it has been read, as the window tells an import
// that the user has ended while its reader splits the fields.
class StoppedOnceRead : public MemoryByteSource {
public:
    using MemoryByteSource::MemoryByteSource;
    bool Read(std::uint64_t offset, std::size_t size, void* out) const override {
        // The sizes asked for are added up whatever their offsets, so a range read twice counts
        // twice. The counter is mutable because Read is const.
        m_read += size;
        return MemoryByteSource::Read(offset, size, out);
    }
    bool Stopped() const override { return m_read >= Size(); }

private:
    mutable std::uint64_t m_read = 0;
};

// A large list stops while its fields are split, not after it; a small one is done before.
TEST(TextWorkbook, AStopAfterTheLastReadEndsTheSplitOfALargeList) {
    // 4 MiB of 8-byte lines is 524288 rows and over two million fields, enough work after the last
    // read for the reader to ask Stopped() while it splits.
    std::string text;
    while (text.size() < (4u << 20)) {
        text += "a,b,c,d\n";
    }
    const StoppedOnceRead large(text.data(), text.size());
    TextWorkbook workbook;
    EXPECT_FALSE(workbook.OpenSource(large, u"large"));
    EXPECT_EQ(workbook.Error(), WorkbookError::CannotRead);
    // CannotRead is also the error of a file that is not there; the cause ECANCELED is what tells
    // a stop from a failed read.
    EXPECT_EQ(workbook.Cause(), ECANCELED);
    EXPECT_EQ(workbook.SheetCount(), 0u);

    // The same workbook object opens again after the stopped attempt. This source reports a stop
    // after its last read too, yet four bytes are split without the stop taking effect.
    const std::string small = "a,b\n";
    EXPECT_TRUE(workbook.OpenSource(StoppedOnceRead(small.data(), small.size()), u"small"));
}

const char* kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

// Wraps rows, given as XML, in one table named S.
std::string Ods(const std::string& rows) {
    return ZipImage(
        {{"mimetype", kOdsMime},
         {"content.xml",
          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:"
          "1.0\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
          "<office:spreadsheet><table:table table:name=\"S\">" +
              rows +
              "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

// The three parts a reader must follow to reach the cells: the workbook names rId1, the
// relationships turn it into a path relative to `xl/`, and that part is the sheet given.
std::string Xlsx(const std::string& sheet) {
    return ZipImage(
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
          "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheet}});
}

struct HostileCase {
    const char* what;
    std::string bytes;
    // The name carries the extension that goes with the bytes, as a user's file would.
    const char* name;
    WorkbookError error;
    // Compared only when error is None; the refused cases put 0.
    std::uint32_t rows;
};

// googletest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.what;
}

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, GivesABoundedResultOrARefusal) {
    const HostileCase& c = GetParam();
    const auto workbook = OpenWorkbookMemory(c.bytes.data(), c.bytes.size(), c.name);
    EXPECT_EQ(workbook->Error(), c.error) << WorkbookErrorText(workbook->Error());
    if (c.error == WorkbookError::None) {
        ASSERT_EQ(workbook->SheetCount(), 1u);
        EXPECT_EQ(workbook->SheetAt(0)->RowCount(), c.rows);
    }
}

// 1048000 rows of 1024 cells is over a billion cells, none with a value, so the sheet must end at
// the one row before them.
const std::string kEmptyRows =
    "<table:table-row table:number-rows-repeated=\"1048000\">"
    "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>";
// 1000000 rows of 1000 cells, a billion again, but each has a value and cannot be dropped, so the
// file has to be refused.
const std::string kValuedRow = "<table:table-row table:number-rows-repeated=\"1000000\">"
                               "<table:table-cell table:number-columns-repeated=\"1000\" "
                               "office:value-type=\"float\" office:value=\"1\"/></table:table-row>";
// The rows carry no `r` attribute, so the reader has to number them by their order; 40000 rows
// show that none was lost or joined between pieces.
const std::string kManyRows = [] {
    std::string sheet = "<worksheet><sheetData>";
    for (int row = 1; row <= 40000; ++row) {
        sheet +=
            "<row><c t=\"inlineStr\"><is><t>prompt " + std::to_string(row) + "</t></is></c></row>";
    }
    return sheet + "</sheetData></worksheet>";
}();
// `&b;` would expand to just 40 characters, so the expected BadXml comes from the declared
// entities and not from the size of the result.
const std::string kLaughs =
    "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
    "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData>"
    "</worksheet>";

// Two cases need their numbers. The truncated zip keeps 40 bytes: a local header of 30, the 8 of
// the name `mimetype` and 2 of data, so the directory at the end is gone. In the last case XFE is
// one column past XFD and 1048577 one row past the grid; the cell without a reference keeps row 3
// in use, while the row after it holds only a cell outside the grid and adds nothing, hence 3
// rows.
INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    testing::Values(
        HostileCase{"an empty row repeated a million times costs nothing",
                    Ods("<table:table-row><table:table-cell office:value-type=\"string\">"
                        "<text:p>x</text:p></table:table-cell></table:table-row>" +
                        kEmptyRows),
                    "a.ods", WorkbookError::None, 1},
        HostileCase{"a valued row repeated into a billion cells", Ods(kValuedRow), "a.ods",
                    WorkbookError::TooLarge, 0},
        HostileCase{"a sheet that inflates a thousandfold",
                    Xlsx("<worksheet>" + std::string(64u << 20, ' ') + "</worksheet>"), "a.xlsx",
                    WorkbookError::TooLarge, 0},
        HostileCase{"a sheet of many pieces, inflated ahead of its parse", Xlsx(kManyRows),
                    "a.xlsx", WorkbookError::None, 40000},
        HostileCase{"entities declared in a DTD", Xlsx(kLaughs), "a.xlsx", WorkbookError::BadXml,
                    0},
        HostileCase{"XML cut short", Xlsx("<worksheet><sheetData><row>"), "a.xlsx",
                    WorkbookError::BadXml, 0},
        HostileCase{"a zip of something else", ZipImage({{"word/document.xml", "<w/>"}}), "a.xlsx",
                    WorkbookError::NotSpreadsheet, 0},
        HostileCase{"a truncated zip", ZipImage({{"mimetype", kOdsMime}}).substr(0, 40), "a.ods",
                    WorkbookError::BadZip, 0},
        HostileCase{"an xlsx without its sheet part",
                    ZipImage({{"xl/workbook.xml", "<workbook/>"}}), "a.xlsx", WorkbookError::BadZip,
                    0},
        HostileCase{"cell references past the grid and without a row",
                    Xlsx("<worksheet><sheetData><row r=\"3\"><c r=\"XFE3\"><v>1</v></c>"
                         "<c><v>2</v></c></row><row><c r=\"A1048577\"><v>3</v></c></row>"
                         "</sheetData></worksheet>"),
                    "a.xlsx", WorkbookError::None, 3}));

// An .ods run of spaces gives the spaces its count says, up to 1024 for one element however
// large the count; a count that is no number is one space.
TEST(OdsWorkbook, OneSpaceElementStandsForAtMost1024Spaces) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"<text:s/>", 1},
        {"<text:s text:c=\"3\"/>", 3},
        {"<text:s text:c=\"1024\"/>", 1024},
        {"<text:s text:c=\"2147483647\"/>", 1024},
        {"<text:s text:c=\"many\"/>", 1},
    };
    for (const auto& [element, spaces] : cases) {
        const std::string bytes =
            Ods("<table:table-row><table:table-cell "
                "office:value-type=\"string\"><text:p>a" +
                std::string(element) + "b</text:p></table:table-cell></table:table-row>");
        const auto workbook = OpenWorkbookMemory(bytes.data(), bytes.size(), "a.ods");
        ASSERT_EQ(workbook->Error(), WorkbookError::None) << element;
        EXPECT_EQ(CellText(workbook->SheetAt(0)->CellAt(0, 0)),
                  u"a" + std::u16string(spaces, u' ') + u"b")
            << element;
    }
}

} // namespace

/*
 * Turns the XML of an OpenDocument spreadsheet into sheets while it is streamed, without building
 * a tree. Load hands content.xml to a ContentPart, whose Start, Text and End calls drive a small
 * state machine: a table opens a SheetBuilder, a cell gathers its value or text, and the end of a
 * row places the row's cells. Repeat counts are held back until that point, so a row is expanded
 * once and only where it holds values. Position, depth and text live in members shared by these
 * calls, so they rely on events arriving in document order.
 */
#include "workbook/reader/OdsWorkbook.h"

#include "workbook/reader/BoundedText.h"
#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/TextArena.h"
#include "workbook/reader/TextDecoding.h"
#include "workbook/reader/XmlReader.h"
#include "workbook/reader/ZipArchive.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// One <text:s> stands for at most this many spaces, whatever its count: a run of spaces in a
// prompt is short, and a count of two thousand million would fill a cell from one element.
constexpr std::uint32_t kMaxSpacesOfOneElement = 1024;

// A count that is missing or yields no number becomes 1, and so does 0, so each row or cell
// element moves the position on by at least one place.
std::uint32_t Repeat(const char** attributes, std::string_view name) {
    return std::max<std::uint32_t>(
        XmlNumber<std::uint32_t>(XmlAttribute(attributes, name)).value_or(1), 1);
}

// "2024-01-15" or "2024-01-15T10:30:00" as a serial day number counted from 1899-12-30, the
// number a spreadsheet stores for that date.
std::optional<double> ParseDate(const char* text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (text == nullptr || std::sscanf(text, "%d-%u-%u", &year, &month, &day) != 3) {
        return std::nullopt;
    }
    // The result is ignored on purpose: for a date alone nothing matches after the day and the
    // time stays 0, and "T10:30" leaves just the seconds at 0.
    std::sscanf(text, "%*d-%*u-%*uT%u:%u:%lf", &hour, &minute, &second);
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                              std::chrono::day(day)};
    // Refuses days the calendar does not have, such as 2023-02-30, before they are turned into a
    // day count.
    if (!date.ok()) {
        return std::nullopt;
    }
    const auto days = sys_days(date) - sys_days(1899y / December / 30);
    // "2024-01-15T10:30:00" gives 45306 days plus 37800 / 86400, which is 45306.4375.
    return days.count() + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// "PT10H30M00S" (optionally with days, "P1DT2H") as a fraction of a day.
std::optional<double> ParseDuration(const char* text) {
    if (text == nullptr || text[0] != 'P') {
        return std::nullopt;
    }
    // The sum is in days: "P1DT2H" adds 1 and then 2 / 24, about 1.0833.
    double total = 0;
    double number = 0;
    const char* at = text + 1;
    const char* end = at + std::char_traits<char>::length(at);
    bool inTime = false;
    while (at < end) {
        if (*at == 'T') {
            inTime = true;
            ++at;
            continue;
        }
        const auto result = std::from_chars(at, end, number);
        // A part without digits, or a number with no unit letter after it, makes the whole
        // duration invalid; the check against end also keeps the read of the unit inside the text.
        if (result.ec != std::errc() || result.ptr == end) {
            return std::nullopt;
        }
        const char unit = *result.ptr;
        // H, M and S count only after the T, since an M before it means months, which have no
        // fixed length in days. Such a part adds 0 and is passed over.
        total += unit == 'D'             ? number
                 : unit == 'H' && inTime ? number / 24
                 : unit == 'M' && inTime ? number / 1440
                 : unit == 'S' && inTime ? number / 86400
                                         : 0;
        at = result.ptr + 1;
    }
    return total;
}

// A cell with a value, kept until its row ends; repeat is already cut to the columns left in the
// grid.
struct RowCell {
    std::uint32_t column;
    std::uint32_t repeat;
    Cell cell;
};

class ContentPart : public XmlHandler {
public:
    ContentPart(std::vector<Sheet>& sheets, TextArena& texts) : m_sheets(sheets), m_texts(texts) {}
    // Finishes a table that is still open when the handler goes, as when reading stops before its
    // end tag.
    ~ContentPart() override { FinishSheet(); }

    void Start(std::string_view name, const char** attributes) override {
        // Handled before the depth check so that nested tables are counted too; rows and cells are
        // taken at depth 1 only, which keeps a table inside a cell from disturbing the outer
        // position.
        if (name == "table") {
            StartTable(attributes);
        } else if (m_depth != 1) {
            return;
        } else if (name == "table-row") {
            m_rowRepeat = Repeat(attributes, "number-rows-repeated");
            m_column = 0;
            // Also drops cells left over from the row before, which EndRow does not clear.
            m_rowCells.clear();
        } else if (name == "table-cell" || name == "covered-table-cell") {
            StartCell(attributes);
        } else if (name == "annotation") {
            ++m_annotation;
        } else if (m_inCell && m_annotation == 0) {
            StartInText(name, attributes);
        }
    }
    void End(std::string_view name) override {
        if (name == "table") {
            if (--m_depth == 0) {
                FinishSheet();
            }
        } else if (m_depth != 1) {
            return;
        } else if (name == "table-row") {
            EndRow();
        } else if (name == "table-cell" || name == "covered-table-cell") {
            EndCell();
        } else if (name == "annotation") {
            --m_annotation;
        } else if (name == "p" && m_inCell && m_annotation == 0) {
            // Counted at the end of a paragraph, while the line break is written at the start of
            // the next: two paragraphs "a" and "b" give "a\nb" with no trailing break.
            m_paragraphs += 1;
        }
    }
    void Text(std::string_view text) override {
        if (m_inCell && m_annotation == 0) {
            m_text.Append(text);
        }
    }
    // A full text arena takes precedence over the handler's own error, and both tell the reader to
    // give up.
    WorkbookError Stopped() const override {
        return m_texts.Full() ? WorkbookError::TooLarge : m_error;
    }

private:
    void StartTable(const char** attributes) {
        if (++m_depth != 1) {
            return;
        }
        const char* title = XmlAttribute(attributes, "name");
        m_builder.emplace(m_sheets, CopyUtf8AsWide(m_texts, title != nullptr ? title : "").data());
        m_row = 0;
    }
    void FinishSheet() {
        if (m_builder) {
            m_builder->Finish();
            // Emptied so that a later call, from the destructor for instance, does not finish the
            // same sheet twice.
            m_builder.reset();
        }
    }
    // Resets everything the previous cell left behind. A cell whose value-type is absent or
    // unknown ends up with neither number nor text and just takes up its columns.
    void StartCell(const char** attributes) {
        m_inCell = true;
        m_columnRepeat = Repeat(attributes, "number-columns-repeated");
        m_text.Clear();
        m_paragraphs = 0;
        m_value.reset();
        m_isText = false;
        const char* type = XmlAttribute(attributes, "value-type");
        const std::string_view kind = type != nullptr ? type : "";
        if (kind == "float" || kind == "percentage" || kind == "currency") {
            m_value = XmlNumber<double>(XmlAttribute(attributes, "value"));
        } else if (kind == "date") {
            m_value = ParseDate(XmlAttribute(attributes, "date-value"));
        } else if (kind == "time") {
            m_value = ParseDuration(XmlAttribute(attributes, "time-value"));
        } else if (kind == "boolean") {
            const char* value = XmlAttribute(attributes, "boolean-value");
            m_value = value != nullptr && std::string_view(value) == "true" ? 1.0 : 0.0;
        } else if (kind == "string") {
            m_isText = true;
        }
    }
    void StartInText(std::string_view name, const char** attributes) {
        if (name == "p" && m_paragraphs > 0) {
            m_text.Push('\n'); // paragraphs of one cell are its lines
        } else if (name == "s") {
            m_text.Append(std::min(Repeat(attributes, "c"), kMaxSpacesOfOneElement), ' ');
        } else if (name == "tab") {
            m_text.Push('\t');
        } else if (name == "line-break") {
            m_text.Push('\n');
        }
    }
    // Text goes into the arena once per cell element, whatever its repeat count.
    void EndCell() {
        m_inCell = false;
        std::optional<Cell> cell;
        if (m_isText) {
            cell = Cell::FromWideText(CopyUtf8AsWide(m_texts, m_text.View()));
        } else if (m_value) {
            cell = Cell::FromNumber(*m_value);
        }
        if (cell && m_column < kGridColumns) {
            // With 5 columns left, a repeat of 10 is stored as 5.
            m_rowCells.push_back(
                {m_column, std::min(m_columnRepeat, kGridColumns - m_column), *cell});
        }
        // Comparing with the columns left, instead of adding first, keeps a huge count from
        // wrapping around; the position stops at kGridColumns, where no further cell is stored.
        m_column = m_columnRepeat >= kGridColumns - std::min(m_column, kGridColumns)
                       ? kGridColumns
                       : m_column + m_columnRepeat;
    }
    void EndRow() {
        if (!m_rowCells.empty() && m_builder && m_row < kGridRows) {
            const std::uint32_t rows = std::min(m_rowRepeat, kGridRows - m_row);
            for (const RowCell& placed : m_rowCells) {
                // Counted for the whole row before any of it is added: 3 rows with a cell repeated
                // 4 times cost 12. The total runs on across all tables, and the 64-bit product
                // cannot wrap.
                if ((m_cells += std::uint64_t{rows} * placed.repeat) > OdsWorkbook::kMaxCells) {
                    m_error = WorkbookError::TooLarge;
                    return;
                }
            }
            // Goes row by row and, within each, left to right, because m_rowCells was filled in
            // column order.
            for (std::uint32_t r = 0; r < rows; ++r) {
                for (const RowCell& placed : m_rowCells) {
                    for (std::uint32_t c = 0; c < placed.repeat; ++c) {
                        m_builder->Add(m_row + r, placed.column + c, placed.cell);
                    }
                }
            }
        }
        // Advances even for a row without values, so that the rows after it keep their place;
        // capped like the column.
        m_row =
            m_rowRepeat >= kGridRows - std::min(m_row, kGridRows) ? kGridRows : m_row + m_rowRepeat;
    }

    std::vector<Sheet>& m_sheets;
    TextArena& m_texts;
    std::optional<SheetBuilder> m_builder;
    std::vector<RowCell> m_rowCells;
    BoundedText m_text;
    std::optional<double> m_value;
    std::uint64_t m_cells = 0;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
    std::uint32_t m_rowRepeat = 1;
    std::uint32_t m_columnRepeat = 1;
    int m_depth = 0;
    int m_annotation = 0;
    int m_paragraphs = 0;
    bool m_inCell = false;
    bool m_isText = false;
    WorkbookError m_error = WorkbookError::None;
};

} // namespace

bool OdsWorkbook::OpenArchive(ZipArchive& archive) {
    return Run([&] { return Load(archive); });
}

WorkbookError OdsWorkbook::Load(ZipArchive& archive) {
    // Lives only for this call, so an unfinished sheet is closed by the time Load has returned.
    ContentPart content(m_sheets, *m_texts);
    return ReadXmlEntry(archive, "content.xml", content);
}

/*
 * Reads an .xlsx archive part by part into sheets. The workbook part gives sheet names and
 * relation ids, and the relations part turns those ids into part paths. Shared strings are loaded
 * next, because a worksheet cell holds only an index into them and is resolved as soon as it ends.
 * Each worksheet is then streamed through a handler that tracks the current row, column and cell
 * type and passes finished cells to a SheetBuilder. Text goes into the workbook's arena, and a
 * full arena stops the shared strings or worksheet being read with TooLarge.
 */
#include "workbook/reader/XlsxWorkbook.h"

#include "workbook/reader/BoundedText.h"
#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/TextArena.h"
#include "workbook/reader/TextDecoding.h"
#include "workbook/reader/XmlReader.h"
#include "workbook/reader/ZipArchive.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct SheetEntry {
    std::string name;
    // The relationship id, which is a key of RelationsPart::relations, not a path.
    std::string relation;
};

struct Relation {
    std::string type;
    std::string target;
};

// A part's path in the archive from a relation's target, relative to xl/ unless absolute.
std::string PartPath(const std::string& target) {
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; "/xl/styles.xml" only loses its
    // slash, since entry names in the archive have none in front.
    return target.starts_with('/') ? target.substr(1) : "xl/" + target;
}

// SpreadsheetML writes characters that XML cannot carry as _xHHHH_.
std::u16string DecodeEscapes(std::string_view utf8) {
    std::u16string decoded;
    AppendUtf8AsUtf16(decoded, utf8);
    if (utf8.find("_x") == std::string_view::npos) {
        return decoded; // most texts have no escape
    }
    std::u16string out;
    out.reserve(decoded.size());
    const auto hex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // An escape is seven units long, so i + 6 must still be inside the text. In "a_x000D_b"
        // the match is at i = 1, the digits are "000D" and one unit 0x000D is written.
        if (decoded[i] == u'_' && i + 6 < decoded.size() && decoded[i + 1] == u'x' &&
            hex(decoded[i + 2]) && hex(decoded[i + 3]) && hex(decoded[i + 4]) &&
            hex(decoded[i + 5]) && decoded[i + 6] == u'_') {
            std::string digits(decoded.begin() + i + 2, decoded.begin() + i + 6);
            unsigned value = 0;
            std::from_chars(digits.data(), digits.data() + 4, value, 16);
            out.push_back(static_cast<char16_t>(value));
            // With the loop's own increment this passes all seven units. The decoded unit is not
            // scanned again, so "_x005F_x000D_" yields the literal text "_x000D_".
            i += 6;
        } else {
            out.push_back(decoded[i]);
        }
    }
    return out;
}

// A text cell of a text that may hold _xHHHH_ escapes.
Cell EscapedText(TextArena& texts, std::string_view utf8) {
    return Cell::FromWideText(texts.CopyWide(DecodeEscapes(utf8)));
}

// Keeps the sheets in document order, which becomes the order of the workbook's sheets.
class WorkbookPart : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;

    void Start(std::string_view name, const char** attributes) override {
        const char* sheetName = XmlAttribute(attributes, "name");
        // Matches r:id, as the prefix is dropped; sheetId is a different local name.
        const char* relation = XmlAttribute(attributes, "id");
        if (name == "sheet" && sheetName != nullptr && relation != nullptr) {
            sheets.push_back({sheetName, relation});
        }
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

class RelationsPart : public XmlHandler {
public:
    std::map<std::string, Relation> relations;

    void Start(std::string_view name, const char** attributes) override {
        const char* id = XmlAttribute(attributes, "Id");
        const char* type = XmlAttribute(attributes, "Type");
        const char* target = XmlAttribute(attributes, "Target");
        if (name == "Relationship" && id != nullptr && type != nullptr && target != nullptr) {
            // When an Id occurs twice, the later relationship replaces the earlier one.
            relations[id] = {type, target};
        }
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

// The text of a string item: its <t> elements, rich-text runs joined, phonetic runs left out.
class StringItem {
public:
    void Start(std::string_view name) {
        // Only a <t> outside every <rPh> opens the text; the depth count keeps phonetic text out
        // however the elements are nested.
        m_inText = name == "t" && m_phonetic == 0;
        m_phonetic += name == "rPh" ? 1 : 0;
    }
    void End(std::string_view name) {
        // The end of any element closes the text, so white space between runs is not collected.
        m_inText = false;
        m_phonetic -= name == "rPh" && m_phonetic > 0 ? 1 : 0;
    }
    void Text(std::string_view text) {
        if (m_inText) {
            m_text.Append(text);
        }
    }
    Cell Store(TextArena& texts) {
        const Cell cell = EscapedText(texts, m_text.View());
        // The same item serves the next string, which must start empty.
        m_text.Clear();
        return cell;
    }

private:
    BoundedText m_text;
    bool m_inText = false;
    int m_phonetic = 0;
};

class SharedStringsPart : public XmlHandler {
public:
    explicit SharedStringsPart(TextArena& texts) : m_texts(texts) {}
    std::vector<Cell> strings;

    void Start(std::string_view name, const char**) override { m_item.Start(name); }
    void End(std::string_view name) override {
        m_item.End(name);
        if (name == "si") {
            // An empty <si> is stored too: cells refer to strings by position, and skipping one
            // would shift all later indexes.
            strings.push_back(m_item.Store(m_texts));
        }
    }
    void Text(std::string_view text) override { m_item.Text(text); }
    WorkbookError Stopped() const override {
        return m_texts.Full() ? WorkbookError::TooLarge : WorkbookError::None;
    }

private:
    TextArena& m_texts;
    StringItem m_item;
};

// A cell reference such as "B12" as a 0-based row and column; false when malformed.
bool ParseReference(std::string_view reference, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    std::uint64_t letters = 0;
    // Stopping once letters passes kGridColumns keeps a long run of letters from overflowing.
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' &&
           letters <= kGridColumns;
         ++i) {
        letters = letters * 26 + static_cast<std::uint64_t>(reference[i] - 'A' + 1);
    }
    std::uint32_t number = 0;
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), number);
    if (i == 0 || letters > kGridColumns || error != std::errc() ||
        end != reference.data() + reference.size() || number == 0) {
        return false;
    }
    row = number - 1;
    column = static_cast<std::uint32_t>(letters - 1);
    return true;
}

// Follows one worksheet as a small state machine: a row sets the position, a cell start sets type
// and column, text is gathered in m_value or m_inline, and the cell's end stores the result. The
// shared strings are held by reference and must be complete before parsing starts.
class WorksheetPart : public XmlHandler {
public:
    WorksheetPart(SheetBuilder& sheet, const std::vector<Cell>& strings, TextArena& texts)
        : m_sheet(sheet), m_strings(strings), m_texts(texts) {}

    void Start(std::string_view name, const char** attributes) override {
        if (name == "row") {
            StartRow(XmlAttribute(attributes, "r"));
        } else if (name == "c") {
            StartCell(attributes);
        } else if (m_inCell && name == "v") {
            m_inValue = true;
        } else if (m_inCell && name == "is") {
            m_inInline = true;
        } else if (m_inInline) {
            m_inline.Start(name);
        }
    }
    void End(std::string_view name) override {
        if (name == "c" && m_inCell) {
            EndCell();
        } else if (name == "v") {
            m_inValue = false;
        } else if (name == "is") {
            m_inInline = false;
        } else if (m_inInline) {
            m_inline.End(name);
        }
    }
    void Text(std::string_view text) override {
        if (m_inValue) {
            m_value.Append(text);
        } else if (m_inInline) {
            m_inline.Text(text);
        }
    }
    WorkbookError Stopped() const override {
        return m_texts.Full() ? WorkbookError::TooLarge : WorkbookError::None;
    }

private:
    void StartRow(const char* number) {
        const std::optional<std::uint32_t> row = XmlNumber<std::uint32_t>(number);
        // A row without its number follows the one before; the first such row is the first.
        const std::uint32_t following = m_rowStarted ? m_row + 1 : 0;
        // A row number of 0 is treated like a missing one, which also keeps the subtraction from
        // wrapping.
        m_row = row && *row > 0 ? *row - 1 : following;
        m_column = UINT32_MAX; // the first cell without a reference is in column A
        m_rowStarted = true;
    }
    void StartCell(const char** attributes) {
        const char* reference = XmlAttribute(attributes, "r");
        const char* type = XmlAttribute(attributes, "t");
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        if (reference != nullptr && ParseReference(reference, row, column)) {
            // The reference overrides the position counted so far, and cells without one go on
            // from it: after "C5" the next is D5.
            m_row = row;
            m_column = column;
        } else {
            m_row = m_rowStarted ? m_row : 0;
            // From UINT32_MAX this wraps to 0, which is column A.
            ++m_column;
        }
        // A cell without a type is a number.
        m_type = type != nullptr ? type : "n";
        m_value.Clear();
        m_inCell = true;
    }
    void EndCell() {
        m_inCell = false;
        m_inValue = false;
        // Cells outside the grid are dropped while the rest of the sheet is still read.
        if (m_row >= kGridRows || m_column >= kGridColumns) {
            return;
        }
        // Must come before the empty test: inline text is gathered in m_inline, so m_value is
        // normally empty here.
        if (m_type == "inlineStr") {
            m_sheet.Add(m_row, m_column, m_inline.Store(m_texts));
            return;
        }
        // Caught before the type is looked at; otherwise an empty "str" cell would store an empty
        // text and an empty "b" cell a 0.
        if (m_value.Empty()) {
            m_sheet.Extend(m_row, m_column);
            return;
        }
        if (m_type == "s") {
            const std::optional<std::size_t> index = XmlNumber<std::size_t>(m_value.View());
            // The index is 0-based: with 3 strings, 0 to 2 are valid. A malformed or larger index
            // adds no cell.
            if (index && *index < m_strings.size()) {
                m_sheet.Add(m_row, m_column, m_strings[*index]);
            }
        } else if (m_type == "str" || m_type == "d") {
            m_sheet.Add(m_row, m_column, EscapedText(m_texts, m_value.View()));
        } else if (m_type == "b") {
            m_sheet.Add(m_row, m_column, Cell::FromInteger(m_value == "1" ? 1 : 0));
        } else if (m_type == "e") {
            m_sheet.Extend(m_row, m_column); // an error shows as an empty cell
        } else {
            AddNumber();
        }
    }
    void AddNumber() {
        // A value that does not begin with a number, or is out of double's range, adds no cell.
        if (const std::optional<double> value = XmlNumber<double>(m_value.View())) {
            m_sheet.Add(m_row, m_column, Cell::FromNumber(*value));
        }
    }

    SheetBuilder& m_sheet;
    const std::vector<Cell>& m_strings;
    TextArena& m_texts;
    StringItem m_inline;
    std::string m_type;
    BoundedText m_value;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = UINT32_MAX;
    bool m_rowStarted = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
};

} // namespace

bool XlsxWorkbook::OpenArchive(ZipArchive& archive) {
    return Run([&] { return Load(archive); });
}

WorkbookError XlsxWorkbook::Load(ZipArchive& archive) {
    WorkbookPart workbook;
    RelationsPart relations;
    WorkbookError error = ReadXmlEntry(archive, "xl/workbook.xml", workbook);
    if (error == WorkbookError::None) {
        error = ReadXmlEntry(archive, "xl/_rels/workbook.xml.rels", relations);
    }
    if (error != WorkbookError::None) {
        return error;
    }
    // Stays empty when the workbook has no shared strings part; that is no error, and cells of
    // type "s" then add nothing.
    SharedStringsPart shared(*m_texts);
    for (const auto& [id, relation] : relations.relations) {
        // A relation to an absent strings part is passed over, whereas an absent worksheet part
        // ends the load with the error from ReadXmlEntry.
        if (relation.type.ends_with("/sharedStrings") && archive.Has(PartPath(relation.target))) {
            error = ReadXmlEntry(archive, PartPath(relation.target), shared);
            if (error != WorkbookError::None) {
                return error;
            }
        }
    }
    for (const SheetEntry& entry : workbook.sheets) {
        const auto relation = relations.relations.find(entry.relation);
        if (relation == relations.relations.end() ||
            !relation->second.type.ends_with("/worksheet")) {
            continue; // a chart or dialog sheet, or a sheet without its part
        }
        SheetBuilder sheet(m_sheets, CopyUtf8AsWide(*m_texts, entry.name).data());
        WorksheetPart part(sheet, shared.strings, *m_texts);
        error = ReadXmlEntry(archive, PartPath(relation->second.target), part);
        // Finish runs before the error is checked, so a sheet cut short by an error is finished as
        // well.
        sheet.Finish();
        if (error != WorkbookError::None) {
            return error;
        }
    }
    return WorkbookError::None;
}

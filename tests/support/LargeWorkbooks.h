#pragma once

// Builds the workbooks that once brought the window down: small files that expand to huge
// texts, grids or nestings, and text files of millions of one-character fields. Each is the
// bytes of a file, named as it would be on disk.
#include "tests/support/ZipImage.h"

#include <cstddef>
#include <string>
#include <vector>

struct LargeWorkbook {
    std::string name;  // file name, its extension choosing the reader
    std::string bytes; // the file
};

namespace large_workbooks {

inline const std::string kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

inline std::string OdsContent(const std::string& rows) {
    return "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Prompts\">" +
           rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
}

inline std::string Ods(const std::string& rows,
                       ZipCompression compression = ZipCompression::Chosen) {
    const std::string content = OdsContent(rows);
    return ZipImage({{"mimetype", kOdsMime}, {"content.xml", content}}, compression);
}

// An .xlsx of the given sheets (their XML), named S1, S2, ..., with shared strings when given.
inline std::string Xlsx(const std::vector<std::string>& sheets, const std::string& shared = "") {
    std::string workbook = "<workbook xmlns:r=\"r\"><sheets>";
    std::string relations = "<Relationships>";
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= sheets.size(); ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n +
                     "\" Type=\"x/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        names.push_back("xl/worksheets/sheet" + n + ".xml");
    }
    relations += "<Relationship Id=\"rIdS\" Type=\"x/sharedStrings\" "
                 "Target=\"sharedStrings.xml\"/></Relationships>";
    workbook += "</sheets></workbook>";
    std::vector<std::pair<std::string, std::string_view>> entries = {
        {"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", relations}};
    const std::string strings = "<sst>" + shared + "</sst>";
    entries.emplace_back("xl/sharedStrings.xml", strings);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        entries.emplace_back(names[i], sheets[i]);
    }
    return ZipImage(entries);
}

inline std::string Repeated(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

inline std::string OneCharacterFields(std::size_t bytes) {
    // "a,b,c,...\n" rows of 512 fields, two bytes a field, so that 255 MiB stay within the
    // grid's rows.
    std::string row;
    for (int i = 0; i < 512; ++i) {
        row += char('a' + i % 26);
        row += i < 511 ? ',' : '\n';
    }
    std::string out;
    out.reserve(bytes + row.size());
    while (out.size() + row.size() <= bytes) {
        out += row;
    }
    return out;
}

} // namespace large_workbooks

inline const std::string kMebiText(1u << 20, 'm');

// One row of a 1 MiB text repeated over 16000 rows.
inline LargeWorkbook OdsRepeatedLongRow() {
    using namespace large_workbooks;
    return {"repeated-row.ods",
            Ods("<table:table-row table:number-rows-repeated=\"16000\"><table:table-cell "
                "office:value-type=\"string\"><text:p>" +
                kMebiText + "</text:p></table:table-cell></table:table-row>")};
}

// One 1 MiB shared string used by 10000 cells.
inline LargeWorkbook XlsxSharedStringInManyCells() {
    using namespace large_workbooks;
    std::string sheet = "<worksheet><sheetData>";
    for (int r = 1; r <= 10000; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>0</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    return {"shared-string.xlsx", Xlsx({sheet}, "<si><t>" + kMebiText + "</t></si>")};
}

// 50 sheets, each with one cell in the last row of the grid.
inline LargeWorkbook XlsxFiftyDeepSheets() {
    using namespace large_workbooks;
    const std::string sheet = "<worksheet><sheetData><row r=\"1048576\"><c r=\"A1048576\">"
                              "<v>5</v></c></row></sheetData></worksheet>";
    return {"fifty-sheets.xlsx", Xlsx(std::vector<std::string>(50, sheet))};
}

// One cell whose text is "<text:s text:c="1024"/>" over and over: 3 MB of XML, stored as it
// stands past the zip's guard against packed bombs, for 134 million spaces.
inline LargeWorkbook OdsSpaceFlood() {
    using namespace large_workbooks;
    return {"space-flood.ods",
            Ods("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>x" +
                    Repeated("<text:s text:c=\"1024\"/>", 1u << 17) +
                    "</text:p></table:table-cell></table:table-row>",
                ZipCompression::Stored)};
}

// A worksheet whose elements are opened and never closed.
inline LargeWorkbook XlsxNeverClosed() {
    using namespace large_workbooks;
    return {"never-closed.xlsx", Xlsx({"<worksheet><sheetData>" + Repeated("<row>", 8u << 20)})};
}

// A text file of one-character fields, bytes long.
inline LargeWorkbook CsvOfOneCharacterFields(std::size_t bytes) {
    return {"fields.csv", large_workbooks::OneCharacterFields(bytes)};
}

// Opens arbitrary bytes as an .xlsx workbook: a zip file as it is, anything else as the XML of
// its one worksheet, with the workbook, its relations and a shared string table around it.
#include "fuzz/RenderZippedWorkbook.h"
#include "workbook/reader/XlsxWorkbook.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::string_view kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
    "</sheets></workbook>";
constexpr std::string_view kRelations =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"x/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";
constexpr std::string_view kStrings =
    "<sst><si><t>one</t></si><si><r><t>rich </t></r><r><t>text</t></r></si></sst>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RenderZippedWorkbook<XlsxWorkbook>(bytes, {{"xl/workbook.xml", kWorkbook},
                                               {"xl/_rels/workbook.xml.rels", kRelations},
                                               {"xl/sharedStrings.xml", kStrings},
                                               {"xl/worksheets/sheet1.xml", bytes}});
    return 0;
}

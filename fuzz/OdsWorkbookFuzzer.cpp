// Opens arbitrary bytes as an OpenDocument spreadsheet: a zip file as it is, anything else as
// its content.xml.
#include "fuzz/RenderZippedWorkbook.h"
#include "workbook/reader/OdsWorkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RenderZippedWorkbook<OdsWorkbook>(
        bytes,
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", bytes}});
    return 0;
}

// Opens arbitrary bytes as an OpenDocument spreadsheet: a zip file as it is, anything else as
// its content.xml.
#include "fuzz/RenderWorkbook.h"
#include "fuzz/ZipImage.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/OdsWorkbook.h"
#include "workbook/reader/ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string image =
        bytes.starts_with("PK")
            ? std::string(bytes)
            : ZipImage({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                        {"content.xml", bytes}});
    const MemoryByteSource source(image.data(), image.size());
    ZipArchive archive(source);
    if (archive.Open()) {
        OdsWorkbook workbook;
        workbook.OpenArchive(archive);
        RenderWorkbook(workbook);
    }
    return 0;
}

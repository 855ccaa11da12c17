// Opens arbitrary bytes as a text prompt list: encoding, separator and quoting found from them.
#include "fuzz/RenderWorkbook.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/TextWorkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TextWorkbook workbook;
    workbook.OpenSource(MemoryByteSource(data, size), u"input");
    RenderWorkbook(workbook);
    return 0;
}

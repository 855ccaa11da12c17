// Opens arbitrary bytes as an Excel 97-2003 workbook (compound file, BIFF records).
#include "fuzz/RenderWorkbook.h"
#include "workbook/reader/XlsWorkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XlsWorkbook workbook;
    workbook.OpenMemory(data, size);
    RenderWorkbook(workbook);
    return 0;
}

#pragma once

#include "fuzz/RenderWorkbook.h"
#include "tests/support/ZipImage.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/ZipArchive.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads the fuzzer's bytes as a zipped workbook of type ZippedWorkbook and renders it: bytes
// that are a zip file as they are, any others as the zip file of entries (which hold them).
template <class ZippedWorkbook>
void RenderZippedWorkbook(std::string_view bytes,
                          const std::vector<std::pair<std::string, std::string_view>>& entries) {
    const std::string image =
        bytes.starts_with("PK") ? std::string(bytes) : ZipImage(entries, ZipCompression::Stored);
    const MemoryByteSource source(image.data(), image.size());
    ZipArchive archive(source);
    if (archive.Open()) {
        ZippedWorkbook workbook;
        workbook.OpenArchive(archive);
        RenderWorkbook(workbook);
    }
}

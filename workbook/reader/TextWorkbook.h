#pragma once

#include "workbook/reader/Workbook.h"

#include <string_view>

class ByteSource;

// A .csv, .tsv or .txt prompt list: one sheet of text cells, its fields separated by the comma,
// semicolon or TAB that its first lines use, or a one-column list when they use none.
class TextWorkbook : public Workbook {
public:
    // Reads source as one sheet named name. On false, Error() tells why.
    bool OpenSource(const ByteSource& source, std::u16string_view name);

    // Text files larger than this are refused, as no prompt list comes near it.
    static constexpr std::uint64_t kMaxBytes = 256u << 20;

private:
    WorkbookError Load(const ByteSource& source, std::u16string_view name);
};

#include "workbook/reader/TextWorkbook.h"

#include "workbook/reader/ByteSource.h"
#include "workbook/reader/DelimitedText.h"
#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/TextArena.h"
#include "workbook/reader/TextDecoding.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kSampleRecords = 20;
// How many fields are split between two asks whether the read is to stop.
constexpr std::size_t kFieldsBetweenStopChecks = 1u << 16;
// In the order a tie between them is settled.
constexpr std::array<char16_t, 3> kSeparators = {u'\t', u',', u';'};

// How well separator splits the first records: the number of them that it splits, when it
// splits more than half of them.
std::size_t SeparatorScore(std::u16string_view text, char16_t separator) {
    DelimitedText records(text, separator);
    std::u16string_view field;
    bool endsRecord = false;
    std::size_t fields = 0;
    std::size_t score = 0;
    std::size_t record = 0;
    while (record < kSampleRecords && records.Next(field, endsRecord)) {
        ++fields;
        if (!endsRecord) {
            continue;
        }
        score += fields > 1 ? 1 : 0;
        fields = 0;
        ++record;
    }
    return score * 2 > record ? score : 0;
}

char16_t FindSeparator(std::u16string_view text) {
    char16_t best = u'\0';
    std::size_t bestScore = 0;
    for (const char16_t separator : kSeparators) {
        const std::size_t score = SeparatorScore(text, separator);
        if (score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

// Whether the reader is to stop, asked once every kFieldsBetweenStopChecks fields.
bool StopAt(const ByteSource& source, std::size_t fields) {
    return fields % kFieldsBetweenStopChecks == 0 && source.Stopped();
}

// The number of fields, or nothing when the reader is told to stop meanwhile.
std::optional<std::size_t> CountFields(std::u16string_view text, char16_t separator,
                                       const ByteSource& source) {
    DelimitedText records(text, separator);
    std::u16string_view field;
    bool endsRecord = false;
    std::size_t fields = 0;
    while (records.Next(field, endsRecord)) {
        if (StopAt(source, ++fields)) {
            return std::nullopt;
        }
    }
    return fields;
}

// Every field is text as typed; an empty one is an empty cell. The fields' texts are gathered
// at the front of text itself, which they never outrun (quotes and separators are dropped),
// so that the file's text is never held twice. CannotRead when the reader is told to stop
// meanwhile.
WorkbookError FillSheet(std::u16string& text, const ByteSource& source, SheetBuilder& sheet) {
    const char16_t separator = FindSeparator(text);
    const std::optional<std::size_t> fields = CountFields(text, separator, source);
    if (!fields) {
        return WorkbookError::CannotRead;
    }
    sheet.ReserveFields(*fields);
    DelimitedText records(text, separator);
    std::u16string_view field;
    bool endsRecord = false;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::size_t kept = 0;
    std::size_t count = 0;
    while (records.Next(field, endsRecord)) {
        if (StopAt(source, ++count)) {
            return WorkbookError::CannotRead;
        }
        if (row >= kGridRows || column >= kGridColumns) {
            return WorkbookError::TooLarge;
        }
        std::char_traits<char16_t>::move(text.data() + kept, field.data(), field.size());
        kept += field.size();
        sheet.AddField(row, column, field.size());
        ++column;
        if (endsRecord) {
            ++row;
            column = 0;
        }
    }
    text.resize(kept);
    sheet.SetFieldText(std::move(text));
    return WorkbookError::None;
}

} // namespace

bool TextWorkbook::OpenSource(const ByteSource& source, std::u16string_view name) {
    return Run([&] { return Load(source, name); });
}

WorkbookError TextWorkbook::Load(const ByteSource& source, std::u16string_view name) {
    if (source.Size() > kMaxBytes) {
        return WorkbookError::TooLarge;
    }
    std::u16string text;
    switch (DecodeTextFile(source, text)) {
    case TextFileDecoding::Unreadable:
        return Unreadable(errno);
    case TextFileDecoding::NotText:
        return WorkbookError::NotText;
    case TextFileDecoding::Decoded:
        break;
    }
    if (text.find(u'\0') != std::u16string::npos) {
        return WorkbookError::NotText;
    }
    SheetBuilder sheet(m_sheets, m_texts->CopyWide(name).data());
    const WorkbookError error = FillSheet(text, source, sheet);
    sheet.Finish();
    return error == WorkbookError::CannotRead ? Unreadable(ECANCELED) : error;
}

#include "workbook/reader/TextWorkbook.h"

#include "workbook/reader/ByteSource.h"
#include "workbook/reader/FieldSplitter.h"
#include "workbook/reader/SheetBuilder.h"
#include "workbook/reader/TextArena.h"
#include "workbook/reader/TextDecoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSampleRecords = 20;
// How many units of the first records are split into a scratch buffer at a time.
constexpr std::size_t kSampleUnits = 4096;
// How much of a file is read at a time.
constexpr std::size_t kBlockBytes = 1u << 20;
// How many fields are split between two asks whether the read is to stop.
constexpr std::size_t kFieldsBetweenStopChecks = 1u << 16;
// In the order a tie between them is settled.
constexpr std::array<char, 3> kSeparators = {'\t', ',', ';'};

// Counts the fields of the first records: how well a separator splits them.
class SampleSink {
public:
    bool Field(std::size_t, bool endsRecord) {
        ++m_fields;
        if (!endsRecord) {
            return true;
        }
        m_score += m_fields > 1 ? 1 : 0;
        m_fields = 0;
        return ++m_records < kSampleRecords;
    }
    // The number of records split into more than one field, when that is more than half
    // of them.
    std::size_t Score() const { return m_score * 2 > m_records ? m_score : 0; }

private:
    std::size_t m_fields = 0;
    std::size_t m_score = 0;
    std::size_t m_records = 0;
};

// How well separator splits the first records of text, or nothing when text (not the whole
// file when more follows) ends before they do.
template <typename Unit>
std::optional<std::size_t> SeparatorScore(std::basic_string_view<Unit> text, bool more,
                                          Unit separator) {
    std::array<char16_t, kSampleUnits> scratch;
    FieldSplitter<Unit> splitter(separator, scratch.data());
    SampleSink sample;
    for (std::size_t at = 0;;) {
        const auto piece = text.substr(at, kSampleUnits);
        const bool last = !more && at + piece.size() == text.size();
        const std::size_t used = splitter.Split(piece, last, sample);
        // Bytes that are not UTF-8 end the sample: the split of the whole text meets them too.
        if (used == splitter.kStopped || used == splitter.kFault || last) {
            return sample.Score();
        }
        at += used;
        if (piece.size() < kSampleUnits && more) {
            return std::nullopt; // the first records go on past text
        }
        splitter.Restart(scratch.data());
    }
}

// The separator that splits the first records best, '\0' when none splits them; nothing when
// text ends before they do while more follows.
template <typename Unit>
std::optional<Unit> FindSeparator(std::basic_string_view<Unit> text, bool more) {
    Unit best = Unit('\0');
    std::size_t bestScore = 0;
    for (const char separator : kSeparators) {
        const std::optional<std::size_t> score = SeparatorScore(text, more, Unit(separator));
        if (!score) {
            return std::nullopt;
        }
        if (*score > bestScore) {
            best = Unit(separator);
            bestScore = *score;
        }
    }
    return best;
}

// Every field is text as typed; an empty one is an empty cell.
class FieldSink {
public:
    FieldSink(const ByteSource& source, SheetBuilder& sheet) : m_source(source), m_sheet(sheet) {}

    bool Field(std::size_t length, bool endsRecord) {
        if (++m_fields % kFieldsBetweenStopChecks == 0 && m_source.Stopped()) {
            m_error = WorkbookError::CannotRead;
            return false;
        }
        if (m_row >= kGridRows || m_column >= kGridColumns) {
            m_error = WorkbookError::TooLarge;
            return false;
        }
        m_sheet.AddField(m_row, m_column, length);
        ++m_column;
        if (endsRecord) {
            ++m_row;
            m_column = 0;
        }
        return true;
    }
    // Why the sink stopped the split: CannotRead when the reader was told to stop.
    WorkbookError Error() const { return m_error; }

private:
    const ByteSource& m_source;
    SheetBuilder& m_sheet;
    WorkbookError m_error = WorkbookError::None;
    std::size_t m_fields = 0;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
};

// Splits UTF-16 text in place, each field's text moved to the front, so that the file's text
// is never held twice.
WorkbookError SplitWide(WideBuffer& text, const ByteSource& source, SheetBuilder& sheet) {
    const std::u16string_view view(text.data(), text.size());
    FieldSplitter<char16_t> splitter(*FindSeparator(view, false), text.data());
    FieldSink sink(source, sheet);
    if (splitter.Split(view, true, sink) == splitter.kStopped) {
        return sink.Error();
    }
    text.resize(splitter.Written(text.data()));
    sheet.SetFieldText(std::move(text));
    return WorkbookError::None;
}

// How a read of UTF-8 text ended besides its error: the text was split, or it is to be read
// again the slow way, decoded whole before it is split, as bytes that are not UTF-8 must be
// (or as a file too large for the grid is, where they may still come after the grid's end).
enum class Utf8Split { Split, ReadWhole };

// Reads the bytes from offset on a block at a time, each block decoded as UTF-8 and split in
// one pass, straight into the sheet's text.
class Utf8Reader {
public:
    Utf8Reader(const ByteSource& source, std::uint64_t offset)
        : m_source(source), m_offset(offset) {}

    WorkbookError Split(SheetBuilder& sheet, Utf8Split& split);

private:
    // Appends up to bytes more of the file to m_block; false when the source cannot give them
    // (errno tells why).
    bool ReadBlock(std::size_t bytes = kBlockBytes);
    bool More() const { return m_offset < m_source.Size(); }
    std::string_view Block() const { return {m_block.data(), m_block.size()}; }

    const ByteSource& m_source;
    std::uint64_t m_offset;
    // Bytes read and not yet split; not zero-filled as it grows, as reads fill it.
    std::vector<char, UnfilledAllocator<char>> m_block;
};

bool Utf8Reader::ReadBlock(std::size_t bytes) {
    const std::size_t carried = m_block.size();
    const auto take =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_source.Size() - m_offset, bytes));
    m_block.resize(carried + take);
    if (take > 0 && !m_source.Read(m_offset, take, m_block.data() + carried)) {
        return false;
    }
    m_offset += take;
    return true;
}

WorkbookError Utf8Reader::Split(SheetBuilder& sheet, Utf8Split& split) {
    split = Utf8Split::ReadWhole;
    std::optional<char> separator;
    while (!separator) {
        // First records longer than a block are read on in ever larger blocks, so that finding
        // their end costs a few passes over them at most.
        if (!ReadBlock(std::max(kBlockBytes, m_block.size()))) {
            return WorkbookError::CannotRead;
        }
        separator = FindSeparator(Block(), More());
    }
    // No UTF-8 sequence gives more UTF-16 units than it has bytes. Not zero-filled: the split
    // writes every unit that is kept.
    WideBuffer text(static_cast<std::size_t>(m_source.Size() - m_offset + m_block.size()));
    FieldSplitter<char> splitter(*separator, text.data());
    FieldSink sink(m_source, sheet);
    for (;;) {
        // A zero byte makes no text, whatever the encoding.
        if (Block().find('\0') != std::string_view::npos) {
            return WorkbookError::NotText;
        }
        const std::size_t used = splitter.Split(Block(), !More(), sink);
        if (used == splitter.kFault ||
            (used == splitter.kStopped && sink.Error() == WorkbookError::TooLarge)) {
            return WorkbookError::None;
        }
        if (used == splitter.kStopped) {
            return sink.Error();
        }
        if (!More()) {
            break;
        }
        m_block.erase(m_block.begin(), m_block.begin() + std::ptrdiff_t(used));
        if (!ReadBlock()) {
            return WorkbookError::CannotRead;
        }
    }
    text.resize(splitter.Written(text.data()));
    sheet.SetFieldText(std::move(text));
    split = Utf8Split::Split;
    return WorkbookError::None;
}

// Reads the whole text the slow way, decoded before it is split.
WorkbookError ReadWhole(const ByteSource& source, SheetBuilder& sheet) {
    WideBuffer text;
    switch (DecodeTextFile(source, text)) {
    case TextFileDecoding::Unreadable:
        return WorkbookError::CannotRead;
    case TextFileDecoding::NotText:
        return WorkbookError::NotText;
    case TextFileDecoding::Decoded:
        break;
    }
    if (std::find(text.begin(), text.end(), u'\0') != text.end()) {
        return WorkbookError::NotText;
    }
    return SplitWide(text, source, sheet);
}

// The length of the UTF-8 byte order mark that the source begins with, 0 without one; -1 for
// a UTF-16 one, whose text is read whole.
int Utf8MarkBytes(const ByteSource& source) {
    char head[3] = {};
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), 3));
    if (!source.Read(0, size, head)) {
        return 0; // the read says why
    }
    const std::string_view bytes(head, size);
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return -1;
    }
    return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

} // namespace

bool TextWorkbook::OpenSource(const ByteSource& source, std::u16string_view name) {
    return Run([&] { return Load(source, name); });
}

WorkbookError TextWorkbook::Load(const ByteSource& source, std::u16string_view name) {
    if (source.Size() > kMaxBytes) {
        return WorkbookError::TooLarge;
    }
    const char16_t* title = m_texts->CopyWide(name).data();
    WorkbookError error = WorkbookError::None;
    Utf8Split split = Utf8Split::ReadWhole;
    if (const int mark = Utf8MarkBytes(source); mark >= 0) {
        Sheet sheet;
        SheetBuilder builder(sheet);
        error = Utf8Reader(source, std::uint64_t(mark)).Split(builder, split);
        if (error == WorkbookError::None && split == Utf8Split::Split) {
            builder.Finish();
            builder.SetWideName(title);
            m_sheets.push_back(std::move(sheet));
        }
    }
    if (error == WorkbookError::None && split == Utf8Split::ReadWhole) {
        SheetBuilder sheet(m_sheets, title);
        error = ReadWhole(source, sheet);
        sheet.Finish();
    }
    return error == WorkbookError::CannotRead ? Unreadable(source.Stopped() ? ECANCELED : errno)
                                              : error;
}

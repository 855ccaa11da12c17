// The workbook stream read where it lies in the file: pieces of the file in any order, records
// crossing those pieces and the reader's window, CONTINUE records taken only when asked for.
#include "workbook/reader/BiffRecordReader.h"
#include "workbook/reader/BiffRecordTypes.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/StreamByteSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kPiece = 512;

std::uint8_t StreamByte(std::size_t at) {
    return static_cast<std::uint8_t>(at * 131 + at / 7);
}

// A stream's bytes laid into a file image as 512-byte pieces in reverse order, the last piece
// cut short, the way a compound file may scatter a stream's sectors.
struct ScatteredStream {
    explicit ScatteredStream(const std::vector<std::uint8_t>& bytes)
        : image(Pieces(bytes) * kPiece), file(image.data(), image.size()), stream(file) {
        const std::size_t pieces = Pieces(bytes);
        for (std::size_t i = 0; i < pieces; ++i) {
            const std::size_t size = std::min(kPiece, bytes.size() - i * kPiece);
            const std::size_t offset = (pieces - 1 - i) * kPiece;
            std::copy_n(bytes.begin() + i * kPiece, size, image.begin() + offset);
            stream.Append(offset, size);
        }
    }

    static std::size_t Pieces(const std::vector<std::uint8_t>& bytes) {
        return (bytes.size() + kPiece - 1) / kPiece;
    }

    std::vector<std::uint8_t> image;
    MemoryByteSource file;
    StreamByteSource stream;
};

std::vector<std::uint8_t> PatternBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = StreamByte(i);
    }
    return bytes;
}

TEST(XlsStream, ReadsScatteredPiecesInStreamOrder) {
    const std::vector<std::uint8_t> bytes = PatternBytes(20 * kPiece + 100);
    ScatteredStream scattered(bytes);
    const StreamByteSource& stream = scattered.stream;
    ASSERT_EQ(stream.Size(), bytes.size());

    std::vector<std::uint8_t> out(bytes.size());
    ASSERT_TRUE(stream.Read(0, out.size(), out.data()));
    EXPECT_EQ(out, bytes);
    // Reads starting inside a piece and ending inside another, and at the very end.
    for (const std::size_t offset : {std::size_t{1}, kPiece - 1, 7 * kPiece + 300}) {
        std::vector<std::uint8_t> part(2 * kPiece + 5);
        ASSERT_TRUE(stream.Read(offset, part.size(), part.data())) << offset;
        EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + offset)) << offset;
    }
    std::uint8_t last = 0;
    EXPECT_TRUE(stream.Read(bytes.size() - 1, 1, &last));
    EXPECT_EQ(last, bytes.back());
    EXPECT_FALSE(stream.Read(bytes.size() - 1, 2, out.data()));
    EXPECT_FALSE(stream.Failed());

    // A stream inside that stream, as small streams lie in the mini stream: 64-byte pieces,
    // one of them crossing from one piece of the outer stream into the next.
    StreamByteSource inner(scattered.file);
    ASSERT_TRUE(inner.AppendFrom(stream, 3 * kPiece + 64, 64));
    ASSERT_TRUE(inner.AppendFrom(stream, kPiece - 32, 64));
    EXPECT_FALSE(inner.AppendFrom(stream, bytes.size() - 10, 11));
    std::vector<std::uint8_t> innerBytes(128);
    ASSERT_TRUE(inner.Read(0, innerBytes.size(), innerBytes.data()));
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(innerBytes[i], bytes[3 * kPiece + 64 + i]) << i;
        EXPECT_EQ(innerBytes[64 + i], bytes[kPiece - 32 + i]) << i;
    }
}

struct Record {
    std::uint16_t type;
    std::size_t length;
};

// Records of every size up to the largest a header allows, enough of them to pass through
// several windows, each body a stretch of the pattern so that any misplaced byte shows.
TEST(XlsStream, RecordsCrossPiecesAndWindows) {
    std::vector<Record> records;
    const std::size_t lengths[] = {0, 1, 17, 8224, 65535, 3000, 511, 513};
    for (std::size_t i = 0; i < 160; ++i) {
        const std::uint16_t type = i % 3 == 0 ? BiffRecordType::kContinue : BiffRecordType::kRk;
        records.push_back({type, lengths[i % std::size(lengths)]});
    }
    std::vector<std::uint8_t> bytes;
    for (const Record& record : records) {
        bytes.push_back(static_cast<std::uint8_t>(record.type));
        bytes.push_back(static_cast<std::uint8_t>(record.type >> 8));
        bytes.push_back(static_cast<std::uint8_t>(record.length));
        bytes.push_back(static_cast<std::uint8_t>(record.length >> 8));
        for (std::size_t i = 0; i < record.length; ++i) {
            bytes.push_back(StreamByte(bytes.size()));
        }
    }
    // A last record whose body the stream does not hold.
    bytes.insert(bytes.end(), {0x7E, 0x02, 0x10, 0x00, 0x01});
    ScatteredStream scattered(bytes);

    BiffRecordReader reader(scattered.stream, 0);
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        BiffRecord record;
        // Asking for a CONTINUE record takes one only where one stands.
        const bool tookContinue = reader.NextContinue(record);
        EXPECT_EQ(tookContinue, records[i].type == BiffRecordType::kContinue) << i;
        if (!tookContinue) {
            ASSERT_TRUE(reader.Next(record)) << i;
        }
        ASSERT_EQ(record.type, records[i].type) << i;
        ASSERT_EQ(record.data.size(), records[i].length) << i;
        offset += 4;
        for (std::size_t at = 0; at < record.data.size(); ++at) {
            ASSERT_EQ(record.data[at], StreamByte(offset + at)) << i << " at " << at;
        }
        offset += record.data.size();
        ASSERT_EQ(reader.Offset(), offset);
    }
    BiffRecord record;
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.Offset(), bytes.size());
    EXPECT_FALSE(scattered.stream.Failed());
}

} // namespace

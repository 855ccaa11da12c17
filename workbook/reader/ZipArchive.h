#pragma once

#include "workbook/reader/WorkbookError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <zip.h>

class ByteSource;

// A zip file read through a ByteSource with libzip, its entries inflated piece by piece. It
// guards against zip bombs: an entry that inflates to more than kMaxRatio times its packed
// size (once past kRatioFreeBytes), or entries that together inflate past kMaxTotalBytes, are
// refused as TooLarge, counting the bytes as they come, whatever the entry's header claims.
class ZipArchive {
public:
    static constexpr std::uint64_t kMaxTotalBytes = 256u << 20;
    static constexpr std::uint64_t kRatioFreeBytes = 8u << 20;
    static constexpr std::uint64_t kMaxRatio = 250;

    // The source must outlive the archive.
    explicit ZipArchive(const ByteSource& source) : m_source(source) {}
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the bytes are not a readable zip file.
    bool Open();
    bool Has(const std::string& name) const;

    // Hands the inflated bytes of entry name to sink in pieces, until the end or until sink
    // returns false. BadZip when the entry is missing or damaged; sink's refusal is None, for
    // the caller that knows why it refused.
    using Sink = std::function<bool(std::string_view)>;
    WorkbookError Read(const std::string& name, const Sink& sink);
    // The first limit bytes of entry name, empty when it is missing or damaged.
    std::string ReadStart(const std::string& name, std::size_t limit);

private:
    // libzip's source callback: the file's bytes, read through m_source.
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                                zip_source_cmd_t command);
    zip_int64_t Serve(void* data, zip_uint64_t length, zip_source_cmd_t command);

    const ByteSource& m_source;
    zip_t* m_archive = nullptr;
    std::uint64_t m_position = 0;
    std::uint64_t m_inflated = 0;
    std::unique_ptr<zip_error_t> m_error;
};

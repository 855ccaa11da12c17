/*
 * Gives libzip read access to a ByteSource and streams entries out of it under size limits. Open
 * registers Serve as a libzip source callback, through which libzip fetches the archive's bytes,
 * with m_position as the read cursor. Read then inflates one entry piece by piece into a sink, and
 * ReadStart is a Read that stops early. Open must succeed first; without an archive, Has is false
 * and Read returns BadZip.
 */
#include "workbook/reader/ZipArchive.h"

#include "workbook/reader/ByteSource.h"
#include "workbook/reader/InflateAhead.h"

#include <zip.h>

#include <algorithm>

namespace {

// An entry that claims at least this many bytes is inflated ahead on a thread of its own.
constexpr std::uint64_t kAheadBytes = 1u << 20;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

ZipArchive::~ZipArchive() {
    if (m_archive != nullptr) {
        // Discarding the archive releases its source, which calls back into Serve, so m_error must
        // still be alive at this point.
        zip_discard(m_archive);
    }
    if (m_error) {
        zip_error_fini(m_error.get());
    }
}

zip_int64_t ZipArchive::Callback(void* self, void* data, zip_uint64_t length,
                                 zip_source_cmd_t command) {
    return static_cast<ZipArchive*>(self)->Serve(data, length, command);
}

zip_int64_t ZipArchive::Serve(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    case ZIP_SOURCE_OPEN:
        m_position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::uint64_t size = m_source.Size();
        // The inner min keeps the subtraction from wrapping when the position lies past the end.
        // With size 100, position 90 and length 20, 10 bytes are served; a count of 0 tells libzip
        // the data has ended.
        const std::uint64_t count = std::min(length, size - std::min(m_position, size));
        if (count > 0 && !m_source.Read(m_position, static_cast<std::size_t>(count), data)) {
            zip_error_set(m_error.get(), ZIP_ER_READ, 0);
            return -1;
        }
        m_position += count;
        return static_cast<std::int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = m_source.Size();
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(m_error.get(), data, length);
    case ZIP_SOURCE_SEEK: {
        const std::int64_t to = zip_source_seek_compute_offset(m_position, m_source.Size(), data,
                                                               length, m_error.get());
        if (to < 0) {
            return -1;
        }
        m_position = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<std::int64_t>(m_position);
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. It names no write commands, so libzip treats the source as
        // read-only.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(m_error.get(), ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

bool ZipArchive::Open() {
    m_error = std::make_unique<zip_error_t>();
    zip_error_init(m_error.get());
    // libzip keeps this pointer, so the object must stay at its address while the archive is open.
    zip_source_t* source = zip_source_function_create(&ZipArchive::Callback, this, m_error.get());
    if (source == nullptr) {
        return false;
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY, m_error.get());
    if (m_archive == nullptr) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool ZipArchive::Has(const std::string& name) const {
    return m_archive != nullptr && zip_name_locate(m_archive, name.c_str(), 0) >= 0;
}

WorkbookError ZipArchive::Read(const std::string& name, const Sink& sink) {
    const zip_int64_t index =
        m_archive != nullptr ? zip_name_locate(m_archive, name.c_str(), 0) : -1;
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
        return WorkbookError::BadZip;
    }
    const std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        return WorkbookError::BadZip;
    }
    // A small entry is inflated in place: a thread would cost more than it saves.
    const bool large = (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size >= kAheadBytes;
    // Declared after file, so it is destroyed before the entry it reads from is closed.
    InflateAhead pieces(file.get(), large);
    std::uint64_t inflated = 0;
    for (;;) {
        std::string_view piece;
        if (!pieces.Next(piece)) {
            return WorkbookError::BadZip;
        }
        if (piece.empty()) {
            return WorkbookError::None;
        }
        inflated += piece.size();
        m_inflated += piece.size();
        // Checked before the sink sees the piece. m_inflated adds up over all reads of this
        // archive, repeated ones included, while the ratio applies to this entry alone; dividing
        // avoids the overflow a product could have.
        if (m_inflated > kMaxTotalBytes ||
            (inflated > kRatioFreeBytes && inflated / kMaxRatio > stat.comp_size)) {
            return WorkbookError::TooLarge;
        }
        if (!sink(piece)) {
            // A sink that stops is not an error here, so the caller must keep its own reason for
            // stopping.
            return WorkbookError::None;
        }
    }
}

std::string ZipArchive::ReadStart(const std::string& name, std::size_t limit) {
    std::string start;
    const WorkbookError error = Read(name, [&](std::string_view piece) {
        // With limit 10 and pieces of 6 and 8 bytes, 6 and then 4 are kept. Reading stops at the
        // limit, so the subtraction cannot wrap.
        start.append(piece.substr(0, limit - start.size()));
        return start.size() < limit;
    });
    // A failed read drops what was collected and looks the same as an empty entry.
    return error == WorkbookError::None ? start : std::string();
}

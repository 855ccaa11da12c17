#pragma once

#include <zip.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ZipCompression {
    Chosen, // each entry stored or deflated as libzip chooses
    Stored, // every entry stored uncompressed
};

// A zip file image written in memory with libzip, holding the given entries (name, bytes).
// Stored entries let a fuzzer's changes to an XML part reach the XML readers rather than
// breaking a deflate stream.
inline std::string ZipImage(const std::vector<std::pair<std::string, std::string_view>>& entries,
                            ZipCompression compression = ZipCompression::Chosen) {
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (compression == ZipCompression::Stored) {
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    zip_close(archive);
    std::string image;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        image.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, image.data(), image.size());
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return image;
}

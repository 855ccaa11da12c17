#pragma once

#include "workbook/reader/ByteSource.h"

struct ReadWatch;

#include <filesystem>

// A file on disk, read with positioned reads; the file stays open while the source lives.
class FileByteSource : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // False when the path cannot be opened for reading or is not a regular file.
    bool Open(const std::filesystem::path& path);
    // Counts the bytes read in watch, which can stop the reads; watch outlives the source.
    void SetWatch(ReadWatch* watch) { m_watch = watch; }

    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, std::size_t size, void* out) const override;
    bool Stopped() const override;

private:
    ReadWatch* m_watch = nullptr;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

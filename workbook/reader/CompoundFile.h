#pragma once

#include "workbook/reader/ByteSource.h"
#include "workbook/reader/StreamByteSource.h"
#include "workbook/reader/WorkbookError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Read access to the streams of a compound file: the header, the sector allocation table
// (through the header's and the further DIFAT sectors), the directory and the mini stream.
// Every sector number, chain and size is checked against the bytes really present.
class CompoundFile {
public:
    explicit CompoundFile(const ByteSource& source) : m_source(source) {}

    // Reads the header, the allocation table and the directory.
    WorkbookError Open();

    // Finds the stream named name among the root storage's children, comparing names as the
    // format does (case-insensitively), and lays out where its bytes lie in the file, every
    // one of them checked to be there; the bytes themselves are read only when asked for.
    // Sets found false, and succeeds, when there is none.
    WorkbookError FindRootStream(std::u16string_view name, StreamByteSource& stream, bool& found);

private:
    struct Entry {
        std::u16string name;
        std::uint8_t type = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    bool ReadHeader(std::vector<std::uint8_t>& header);
    bool ReadFat(const std::vector<std::uint8_t>& header);
    bool ReadDirectory(std::uint32_t first);
    bool ReadMiniFat(std::uint32_t first);
    bool ReadTableSectors(const std::vector<std::uint32_t>& sectors,
                          std::vector<std::uint32_t>& table) const;
    bool FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                     std::size_t needed, std::vector<std::uint32_t>& chain) const;
    bool LayOutRegularStream(std::uint32_t start, std::uint64_t size, StreamByteSource& out) const;
    bool LayOutMiniStream(std::uint32_t start, std::uint64_t size, StreamByteSource& out);
    bool ReadRegularStream(std::uint32_t start, std::uint64_t size,
                           std::vector<std::uint8_t>& out) const;
    const Entry* FindRootChild(std::u16string_view name) const;

    const ByteSource& m_source;
    std::uint32_t m_sectorShift = 9;
    std::uint64_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::uint32_t m_firstMiniFat = 0;
    std::vector<Entry> m_entries;
};

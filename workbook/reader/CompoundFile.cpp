/*
 * Opens a compound file and finds where a named stream's bytes lie. Open checks the signature,
 * then loads the sector geometry, the FAT and the directory, each step using what the one before
 * left in the members. FindRootStream then searches the directory and follows the stream's chain
 * through the FAT, or through the mini FAT for small streams, adding byte ranges to the caller's
 * StreamByteSource. Open must have succeeded first, since the search starts from the root entry it
 * checked.
 */
#include "workbook/reader/CompoundFile.h"

#include "workbook/reader/LittleEndian.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntryBytes = 128;
// Sector numbers above this are markers, such as the end of a chain, and do not name a place in
// the file.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kMiniSectorBytes = 64;
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;
// Passed to FollowChain as the needed count when the length is unknown and the chain must run to
// its end marker.
constexpr std::size_t kWholeChain = static_cast<std::size_t>(-1);

// Folds a to z only; other letters, accented ones included, must match exactly.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

} // namespace

WorkbookError CompoundFile::Open() {
    std::vector<std::uint8_t> header(kHeaderBytes);
    if (!m_source.Read(0, kHeaderBytes, header.data()) ||
        !std::equal(kSignature.begin(), kSignature.end(), header.begin())) {
        return WorkbookError::NotCompoundFile;
    }
    // The order matters: the header gives the sector size and count that ReadFat needs, and the
    // directory's chain is followed through the FAT.
    if (!ReadHeader(header) || !ReadFat(header) || !ReadDirectory(Le32(&header[0x30]))) {
        return WorkbookError::BadContainer;
    }
    m_firstMiniFat = Le32(&header[0x3C]);
    return WorkbookError::None;
}

bool CompoundFile::ReadHeader(std::vector<std::uint8_t>& header) {
    m_sectorShift = Le16(&header[0x1E]);
    // Sectors are 512 or 4096 bytes, which also keeps the later shifts in range. The mini sector
    // shift must be 6, matching kMiniSectorBytes.
    if ((m_sectorShift != 9 && m_sectorShift != 12) || Le16(&header[0x20]) != 6) {
        return false;
    }
    // Sector n starts at (n + 1) sector sizes; a last sector may be cut short.
    const std::uint64_t sectorBytes = std::uint64_t{1} << m_sectorShift;
    const std::uint64_t size = m_source.Size();
    // Rounds up so that a cut last sector counts: 1300 bytes with 512-byte sectors leave 788 after
    // the header, so 2 sectors. The first test keeps the unsigned subtraction from wrapping on a
    // short file.
    m_sectorCount = size <= sectorBytes ? 0 : (size - sectorBytes + sectorBytes - 1) / sectorBytes;
    return true;
}

bool CompoundFile::ReadFat(const std::vector<std::uint8_t>& header) {
    const std::uint64_t fatSectorCount = Le32(&header[0x2C]);
    if (fatSectorCount > m_sectorCount) {
        return false;
    }
    // Only the FAT sectors that map sectors of the file are read: a header may claim that every
    // sector of a large sparse file is one, which would cost the file's size in tables.
    const std::size_t perSector = (std::size_t{1} << m_sectorShift) / 4;
    // With 512-byte sectors one FAT sector maps 128 sectors, so a file of 1000 sectors needs at
    // most 8, whatever the header claims.
    const std::uint64_t fatSectorsNeeded =
        std::min(fatSectorCount, (m_sectorCount + perSector - 1) / perSector);
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatSectorsNeeded; ++i) {
        fatSectors.push_back(Le32(&header[0x4C + 4 * i]));
    }
    // Further FAT sector numbers come from the DIFAT chain, each sector ending with the next.
    std::vector<std::uint32_t> difat(perSector);
    std::uint32_t next = Le32(&header[0x44]);
    std::uint64_t visited = 0;
    while (fatSectors.size() < fatSectorsNeeded) {
        // An end marker here means the chain stopped before supplying enough numbers. Counting
        // visits ends a chain that loops, as it cannot have more sectors than the file.
        if (next > kMaxRegularSector || ++visited > m_sectorCount ||
            !ReadTableSectors({next}, difat)) {
            return false;
        }
        // The last slot is the link to the next DIFAT sector, so a 512-byte sector supplies 127
        // numbers.
        for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatSectorsNeeded; ++i) {
            fatSectors.push_back(difat[i]);
        }
        next = difat[perSector - 1];
    }
    return ReadTableSectors(fatSectors, m_fat);
}

bool CompoundFile::ReadTableSectors(const std::vector<std::uint32_t>& sectors,
                                    std::vector<std::uint32_t>& table) const {
    const std::size_t sectorBytes = std::size_t{1} << m_sectorShift;
    std::vector<std::uint8_t> bytes(sectorBytes);
    table.clear();
    table.reserve(sectors.size() * sectorBytes / 4);
    for (const std::uint32_t sector : sectors) {
        // Table sectors must be present in full, unlike a stream's last sector. The number is
        // widened before adding and shifting so that the offset cannot overflow 32 bits.
        if (sector >= m_sectorCount || !m_source.Read((std::uint64_t{sector} + 1) << m_sectorShift,
                                                      sectorBytes, bytes.data())) {
            return false;
        }
        for (std::size_t i = 0; i < sectorBytes; i += 4) {
            table.push_back(Le32(&bytes[i]));
        }
    }
    return true;
}

bool CompoundFile::FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                               std::size_t needed, std::vector<std::uint32_t>& chain) const {
    std::vector<bool> seen(table.size());
    chain.clear();
    // A counted request stops after needed sectors without looking for an end marker, and a count
    // of 0 succeeds without looking at start. The link is read after the body has checked that
    // sector is inside the table.
    for (std::uint32_t sector = start; chain.size() < needed; sector = table[sector]) {
        if (sector == kEndOfChain && needed == kWholeChain) {
            return true;
        }
        // A chain that ends early, leaves the table or comes back on itself is broken.
        if (sector >= table.size() || seen[sector]) {
            return false;
        }
        seen[sector] = true;
        chain.push_back(sector);
    }
    return true;
}

bool CompoundFile::ReadDirectory(std::uint32_t first) {
    std::vector<std::uint32_t> chain;
    std::vector<std::uint8_t> bytes;
    // The directory's size is taken from its chain: 2 sectors of 512 bytes give 1024 bytes, or 8
    // entries.
    if (!FollowChain(m_fat, first, kWholeChain, chain) ||
        !ReadRegularStream(first, std::uint64_t{chain.size()} << m_sectorShift, bytes)) {
        return false;
    }
    for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
        const std::uint8_t* raw = &bytes[at];
        Entry entry;
        // The stored length is in bytes and counts the terminator, which the loop leaves out: 10
        // bytes are 5 units, giving a 4-character name. The cap keeps a bad length inside the
        // 64-byte name field.
        const std::size_t nameUnits = std::min<std::size_t>(Le16(raw + 64), 64) / 2;
        for (std::size_t i = 0; i + 1 < nameUnits; ++i) {
            entry.name.push_back(static_cast<char16_t>(Le16(raw + 2 * i)));
        }
        entry.type = raw[66];
        entry.left = Le32(raw + 68);
        entry.right = Le32(raw + 72);
        entry.child = Le32(raw + 76);
        entry.start = Le32(raw + 116);
        // Files with 512-byte sectors may leave garbage in the size's upper half.
        entry.size = m_sectorShift == 9 ? Le32(raw + 120) : Le64(raw + 120);
        // Unused entries are kept too, because the left, right and child links are indexes into
        // this list.
        m_entries.push_back(std::move(entry));
    }
    return !m_entries.empty() && m_entries[0].type == kRootEntry;
}

bool CompoundFile::LayOutRegularStream(std::uint32_t start, std::uint64_t size,
                                       StreamByteSource& out) const {
    const std::uint64_t sectorBytes = std::uint64_t{1} << m_sectorShift;
    const std::uint64_t fileSize = m_source.Size();
    std::vector<std::uint32_t> chain;
    // Checking the size first keeps the rounding from overflowing and bounds the chain. A
    // 1000-byte stream in 512-byte sectors needs 2 of them, with parts of 512 and 488 bytes.
    if (size > fileSize ||
        !FollowChain(m_fat, start, (size + sectorBytes - 1) / sectorBytes, chain)) {
        return false;
    }
    std::uint64_t done = 0;
    for (const std::uint32_t sector : chain) {
        // Every byte of the stream must be in the file; a last sector may be cut short.
        const std::uint64_t offset = (std::uint64_t{sector} + 1) << m_sectorShift;
        const std::uint64_t part = std::min(sectorBytes, size - done);
        // The offset is tested first so that the subtraction cannot wrap. On failure, out may
        // already hold the ranges of earlier sectors.
        if (offset > fileSize || part > fileSize - offset) {
            return false;
        }
        out.Append(offset, part);
        done += part;
    }
    return true;
}

bool CompoundFile::ReadRegularStream(std::uint32_t start, std::uint64_t size,
                                     std::vector<std::uint8_t>& out) const {
    StreamByteSource stream(m_source);
    if (!LayOutRegularStream(start, size, stream)) {
        return false;
    }
    // The layout has already limited size to the file's size, so a false claim cannot force a
    // larger allocation.
    out.resize(size);
    return stream.Read(0, size, out.data());
}

bool CompoundFile::ReadMiniFat(std::uint32_t first) {
    std::vector<std::uint32_t> chain;
    // Either marker means there is no mini FAT; with the table empty, only a zero-length small
    // stream can be laid out.
    if (first == kEndOfChain || first == kNoStream) {
        m_miniFat.clear();
        return true;
    }
    return FollowChain(m_fat, first, kWholeChain, chain) && ReadTableSectors(chain, m_miniFat);
}

// Reloads the mini FAT into m_miniFat on each call, which is why this method is not const while
// its regular counterpart is.
bool CompoundFile::LayOutMiniStream(std::uint32_t start, std::uint64_t size,
                                    StreamByteSource& out) {
    // Small streams live in 64-byte sectors of the mini stream, itself the root entry's stream.
    const Entry& root = m_entries[0];
    StreamByteSource miniStream(m_source);
    std::vector<std::uint32_t> chain;
    // The mini FAT must be loaded before the stream's chain is followed through it. A 100-byte
    // stream takes 2 mini sectors, with parts of 64 and 36 bytes.
    if (!ReadMiniFat(m_firstMiniFat) || !LayOutRegularStream(root.start, root.size, miniStream) ||
        size > miniStream.Size() ||
        !FollowChain(m_miniFat, start, (size + kMiniSectorBytes - 1) / kMiniSectorBytes, chain)) {
        return false;
    }
    std::uint64_t done = 0;
    for (const std::uint32_t sector : chain) {
        const std::uint64_t part = std::min<std::uint64_t>(kMiniSectorBytes, size - done);
        // Mini sector numbers count from the start of the mini stream with no header to skip, so
        // number 3 begins at byte 192.
        if (!out.AppendFrom(miniStream, std::uint64_t{sector} * kMiniSectorBytes, part)) {
            return false;
        }
        done += part;
    }
    return true;
}

const CompoundFile::Entry* CompoundFile::FindRootChild(std::u16string_view name) const {
    // The root's children form a binary tree through the left and right links; walk it
    // without trusting it to be a tree.
    std::vector<bool> seen(m_entries.size());
    std::vector<std::uint32_t> pending = {m_entries[0].child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        // Absent links hold a number beyond the entries and are dropped here, as are entries
        // already visited, so looping links still end the walk.
        if (id >= m_entries.size() || seen[id]) {
            continue;
        }
        seen[id] = true;
        const Entry& entry = m_entries[id];
        if (entry.type == kStreamEntry && SameName(entry.name, name)) {
            return &entry;
        }
        // Both sides are searched, so the result does not depend on the names being sorted. Child
        // links are not followed, which keeps streams inside nested storages out of the search.
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return nullptr;
}

WorkbookError CompoundFile::FindRootStream(std::u16string_view name, StreamByteSource& stream,
                                           bool& found) {
    const Entry* entry = FindRootChild(name);
    // Set before the layout, so a stream that exists but is broken gives found true together with
    // BadContainer.
    found = entry != nullptr;
    if (!found) {
        return WorkbookError::None;
    }
    // The size alone chooses the table: 4095 bytes go through the mini stream, 4096 through
    // regular sectors.
    const bool laidOut = entry->size < kMiniStreamCutoff
                             ? LayOutMiniStream(entry->start, entry->size, stream)
                             : LayOutRegularStream(entry->start, entry->size, stream);
    return laidOut ? WorkbookError::None : WorkbookError::BadContainer;
}

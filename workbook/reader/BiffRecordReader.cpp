#include "workbook/reader/BiffRecordReader.h"

#include "workbook/reader/BiffRecordTypes.h"
#include "workbook/reader/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kHeaderBytes = 4;
// Far more than the largest record (a header and 65535 bytes), so that refills are rare.
constexpr std::size_t kWindowBytes = 256 * 1024;

} // namespace

bool BiffRecordReader::Next(BiffRecord& record) {
    const std::uint8_t* header = Bytes(kHeaderBytes);
    if (header == nullptr) {
        return false;
    }
    const std::size_t length = Le16(header + 2);
    const std::uint8_t* bytes = Bytes(kHeaderBytes + length);
    if (bytes == nullptr) {
        m_offset = m_size;
        return false;
    }
    record.type = Le16(bytes);
    record.data = ByteSpan(bytes + kHeaderBytes, length);
    m_offset += kHeaderBytes + length;
    return true;
}

bool BiffRecordReader::NextContinue(BiffRecord& record) {
    const std::uint8_t* header = Bytes(kHeaderBytes);
    return header != nullptr && Le16(header) == BiffRecordType::kContinue && Next(record);
}

const std::uint8_t* BiffRecordReader::Bytes(std::size_t count) {
    if (m_offset > m_size || m_size - m_offset < count) {
        return nullptr;
    }
    const bool inWindow =
        m_offset >= m_windowOffset && m_offset - m_windowOffset + count <= m_windowBytes;
    if (!inWindow && !Refill(count)) {
        return nullptr;
    }
    return m_window.data() + (m_offset - m_windowOffset);
}

bool BiffRecordReader::Refill(std::size_t count) {
    // The window restarts at the next record, keeping what it already holds from there on.
    std::size_t kept = 0;
    if (m_offset >= m_windowOffset && m_offset - m_windowOffset < m_windowBytes) {
        const std::size_t from = static_cast<std::size_t>(m_offset - m_windowOffset);
        kept = m_windowBytes - from;
        std::memmove(m_window.data(), m_window.data() + from, kept);
    }
    // The stream's rest bounds the window, so a small stream costs a small window.
    const std::uint64_t rest = m_size - m_offset;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(rest, std::max(kWindowBytes, count)));
    if (m_window.size() < wanted) {
        m_window.resize(wanted);
    }
    m_windowOffset = m_offset;
    m_windowBytes = kept;
    if (!m_stream.Read(m_offset + kept, wanted - kept, m_window.data() + kept)) {
        m_windowBytes = 0;
        return false;
    }
    m_windowBytes = wanted;
    return true;
}

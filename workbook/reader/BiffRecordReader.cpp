#include "workbook/reader/BiffRecordReader.h"

#include "workbook/reader/BiffRecordTypes.h"
#include "workbook/reader/LittleEndian.h"

bool BiffRecordReader::Next(BiffRecord& record) {
    if (m_offset > m_stream.size() || m_stream.size() - m_offset < 4) {
        return false;
    }
    const std::uint8_t* header = &m_stream[m_offset];
    const std::size_t length = Le16(header + 2);
    if (m_stream.size() - m_offset - 4 < length) {
        m_offset = m_stream.size();
        return false;
    }
    record.type = Le16(header);
    record.data = m_stream.subspan(m_offset + 4, length);
    m_offset += 4 + length;
    return true;
}

void BiffRecordReader::TakeContinues(std::vector<ByteSpan>& segments) {
    BiffRecordReader ahead = *this;
    BiffRecord record;
    while (ahead.Next(record) && record.type == BiffRecordType::kContinue) {
        segments.push_back(record.data);
        *this = ahead;
    }
}

#include "workbook/reader/XlsWorkbook.h"

#include "workbook/reader/BiffWorkbookParser.h"
#include "workbook/reader/CompoundFile.h"
#include "workbook/reader/FileByteSource.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/TextArena.h"

namespace {

// Reads the "Workbook" stream; stream stays empty when the container has none.
XlsError ReadWorkbookStream(const ByteSource& source, std::vector<std::uint8_t>& stream,
                            bool& found) {
    CompoundFile file(source);
    const XlsError error = file.Open();
    return error != XlsError::None ? error : file.ReadRootStream(u"Workbook", stream, found);
}

} // namespace

XlsWorkbook::XlsWorkbook() = default;
XlsWorkbook::~XlsWorkbook() = default;

void XlsWorkbook::Clear() {
    m_sheets.clear();
    m_texts = std::make_unique<TextArena>();
    m_error = XlsError::None;
}

const XlsSheet* XlsWorkbook::SheetAt(std::size_t index) const {
    return index < m_sheets.size() ? &m_sheets[index] : nullptr;
}

bool XlsWorkbook::Open(const std::filesystem::path& path) {
    Clear();
    FileByteSource source;
    if (!source.Open(path)) {
        m_error = XlsError::CannotRead;
        return false;
    }
    return Load(source);
}

bool XlsWorkbook::OpenMemory(const void* data, std::size_t size) {
    Clear();
    return Load(MemoryByteSource(data, size));
}

bool XlsWorkbook::Load(const ByteSource& source) {
    std::vector<std::uint8_t> stream;
    bool found = false;
    m_error = ReadWorkbookStream(source, stream, found);
    if (m_error == XlsError::None && found) {
        m_error = BiffWorkbookParser(*this, *m_texts).Parse(stream);
    }
    if (m_error != XlsError::None) {
        m_sheets.clear();
        return false;
    }
    return true;
}

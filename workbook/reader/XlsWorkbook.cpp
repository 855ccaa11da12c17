#include "workbook/reader/XlsWorkbook.h"

#include "workbook/reader/BiffWorkbookParser.h"
#include "workbook/reader/CompoundFile.h"
#include "workbook/reader/FileByteSource.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/StreamByteSource.h"
#include "workbook/reader/TextArena.h"

namespace {

// Finds the "Workbook" stream; found is false when the container has none. The container's
// tables are released on return: the stream needs only where its bytes lie.
XlsError FindWorkbookStream(const ByteSource& source, StreamByteSource& stream, bool& found) {
    CompoundFile file(source);
    const XlsError error = file.Open();
    return error != XlsError::None ? error : file.FindRootStream(u"Workbook", stream, found);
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
    // The stream is parsed where it lies in the file, never held whole beside the cells.
    StreamByteSource stream(source);
    bool found = false;
    m_error = FindWorkbookStream(source, stream, found);
    if (m_error == XlsError::None && found) {
        m_error = BiffWorkbookParser(*this, *m_texts).Parse(stream);
    }
    if (stream.Failed()) {
        m_error = XlsError::BadContainer;
    }
    if (m_error != XlsError::None) {
        m_sheets.clear();
        return false;
    }
    return true;
}

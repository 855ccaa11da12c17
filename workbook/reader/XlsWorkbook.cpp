#include "workbook/reader/XlsWorkbook.h"

#include "workbook/reader/BiffWorkbookParser.h"
#include "workbook/reader/CompoundFile.h"
#include "workbook/reader/FileByteSource.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/StreamByteSource.h"
#include "workbook/reader/TextArena.h"

#include <cerrno>

namespace {

// Finds the "Workbook" stream; found is false when the container has none. The container's
// tables are released on return: the stream needs only where its bytes lie.
WorkbookError FindWorkbookStream(const ByteSource& source, StreamByteSource& stream, bool& found) {
    CompoundFile file(source);
    const WorkbookError error = file.Open();
    return error != WorkbookError::None ? error : file.FindRootStream(u"Workbook", stream, found);
}

} // namespace

bool XlsWorkbook::Open(const std::filesystem::path& path) {
    FileByteSource source;
    if (!source.Open(path)) {
        return Run([this, cause = errno] { return Unreadable(cause); });
    }
    return OpenSource(source);
}

bool XlsWorkbook::OpenMemory(const void* data, std::size_t size) {
    return OpenSource(MemoryByteSource(data, size));
}

bool XlsWorkbook::OpenSource(const ByteSource& source) {
    return Run([&] { return Load(source); });
}

WorkbookError XlsWorkbook::Load(const ByteSource& source) {
    // The stream is parsed where it lies in the file, never held whole beside the cells.
    StreamByteSource stream(source);
    bool found = false;
    WorkbookError error = FindWorkbookStream(source, stream, found);
    if (error == WorkbookError::None && found) {
        error = BiffWorkbookParser(*this, *m_texts).Parse(stream);
    }
    return stream.Failed() ? WorkbookError::BadContainer : error;
}

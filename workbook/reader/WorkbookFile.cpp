/*
 * Chooses a reader by the file's first bytes and its extension, runs it at once and returns the
 * workbook, loaded or failed. The result is never null, so callers must ask Error() for the
 * outcome. The byte source and the zip archive are locals that end with the call, so a reader must
 * take all it needs while opening.
 */
#include "workbook/reader/WorkbookFile.h"

#include "workbook/reader/FileByteSource.h"
#include "workbook/reader/MemoryByteSource.h"
#include "workbook/reader/OdsWorkbook.h"
#include "workbook/reader/TextDecoding.h"
#include "workbook/reader/TextWorkbook.h"
#include "workbook/reader/XlsWorkbook.h"
#include "workbook/reader/XlsxWorkbook.h"
#include "workbook/reader/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

// A workbook that only carries the error of a file no reader took.
class RefusedWorkbook : public Workbook {
public:
    explicit RefusedWorkbook(WorkbookError error) {
        // The error is private to Workbook; running a load that does nothing but return it is how
        // a derived class sets it.
        Run([error] { return error; });
    }
    // A file that cannot be opened or read, for the reason cause (an errno value).
    explicit RefusedWorkbook(int cause) {
        // Unreadable must be called inside the load, because Run first clears the workbook and
        // would reset a cause stored earlier.
        Run([this, cause] { return Unreadable(cause); });
    }
};

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::unique_ptr<Workbook> OpenZip(const ByteSource& source) {
    ZipArchive archive(source);
    if (!archive.Open()) {
        return std::make_unique<RefusedWorkbook>(WorkbookError::BadZip);
    }
    // The contents decide here, not the extension: an archive with this entry opens as
    // XlsxWorkbook even when named .ods.
    if (archive.Has("xl/workbook.xml")) {
        auto workbook = std::make_unique<XlsxWorkbook>();
        workbook->OpenArchive(archive);
        return workbook;
    }
    // The mimetype entry may name a template of a spreadsheet too.
    if (archive.ReadStart("mimetype", kOdsMimetype.size()) == kOdsMimetype) {
        auto workbook = std::make_unique<OdsWorkbook>();
        workbook->OpenArchive(archive);
        return workbook;
    }
    return std::make_unique<RefusedWorkbook>(WorkbookError::NotSpreadsheet);
}

std::unique_ptr<Workbook> OpenSource(const ByteSource& source, const std::filesystem::path& name) {
    // A file shorter than the signature gives a shorter start, which matches no signature and
    // leaves the choice to the extension.
    std::string start(std::min<std::uint64_t>(source.Size(), kCompoundSignature.size()), '\0');
    if (!source.Read(0, start.size(), start.data())) {
        const int cause = errno;
        return std::make_unique<RefusedWorkbook>(cause);
    }
    const std::string extension = Lower(name.extension().string());
    // This test comes first, so a compound file named .csv still goes to XlsWorkbook.
    if (start.starts_with(kCompoundSignature) || extension == ".xls") {
        auto workbook = std::make_unique<XlsWorkbook>();
        workbook->OpenSource(source);
        return workbook;
    }
    if (start.starts_with(kZipSignature) || extension == ".xlsx" || extension == ".ods") {
        return OpenZip(source);
    }
    std::u16string title;
    // The sheet is named after the file, "list" for list.csv. A failed conversion may leave part
    // of the name in title, so the fallback replaces it whole.
    if (!AppendUtf8AsUtf16(title, name.stem().string())) {
        title = u"Sheet1";
    }
    auto workbook = std::make_unique<TextWorkbook>();
    workbook->OpenSource(source, title);
    return workbook;
}

} // namespace

std::unique_ptr<Workbook> OpenWorkbookFile(const std::filesystem::path& path, ReadWatch* watch) {
    FileByteSource source;
    source.SetWatch(watch);
    if (!source.Open(path)) {
        const int cause = errno; // taken before the allocation below can change it
        return std::make_unique<RefusedWorkbook>(cause);
    }
    return OpenSource(source, path.filename());
}

std::unique_ptr<Workbook> OpenWorkbookMemory(const void* data, std::size_t size,
                                             const std::filesystem::path& name) {
    // Here name only supplies the extension and the sheet title; no file is opened. The temporary
    // source lives until OpenSource has returned.
    return OpenSource(MemoryByteSource(data, size), name);
}

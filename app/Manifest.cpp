#include "app/Manifest.h"

#include "app/CCommandLine.h"
#include "app/CRecordApp.h"
#include "app/StandardOutput.h"
#include "check/OutputRefusal.h"
#include "platform/CStandardErrorMessages.h"
#include "recording/RecordingControl.h"
#include "recording/TakeList.h"
#include "ui/WorkbookSettings.h"
#include "workbook/WorkbookImport.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string_view>

namespace {

void Report(const QString& text) {
    std::fprintf(stderr, "sonimer: %s\n", text.toLocal8Bit().constData());
}

// Writes the list's files, or the one text to standard output; false once reported.
bool Write(const CCommandLine& commandLine, const ImportedWorkbook& workbook, const QString& path,
           const QList<QByteArray>& texts) {
    if (commandLine.Output().isEmpty()) {
        CStandardOutput out;
        out.Write(std::string_view(texts.first().constData(), std::size_t(texts.first().size())));
        return out.Finish(0) == 0;
    }
    const QStringList files = ManifestFiles(commandLine.Format(), commandLine.Output());
    QString error = OutputRefusal(files, path, workbook.takeFolder);
    if (!error.isEmpty() || !SaveManifest(files, texts, &error)) {
        Report(error);
        return false;
    }
    return true;
}

} // namespace

int RunManifest(const CCommandLine& commandLine, const NumberFormat& numbers) {
    const QString path = QFileInfo(QFile::decodeName(commandLine.Workbook())).absoluteFilePath();
    const ImportedWorkbook workbook = ImportWorkbook(path, nullptr, false);
    if (!workbook.Opened()) {
        Report(QStringLiteral("cannot open %1: %2").arg(path, workbook.FailureReason()));
        return 1;
    }
    // Row 0 is left out when the window was told that it is the header; settings that
    // cannot be read are said, as the header row is then listed.
    CStandardErrorMessages messages;
    CSettings settings(CRecordApp::SettingsFile(), messages);
    settings.TellProblem();
    const int firstRow = HeaderRowSetting(settings, path) ? 1 : 0;
    std::vector<PromptSheet> sheets;
    for (const SheetData& sheet : workbook.sheets) {
        sheets.push_back(SheetPrompts(sheet.title, sheet.sheet, firstRow, numbers));
    }
    const TakeListOptions options{commandLine.Format(), commandLine.OnlyOk(), commandLine.Missing(),
                                  commandLine.Absolute()};
    CVerdictCache verdicts(workbook.takeFolder);
    const TakeList list = MakeTakeList(sheets, verdicts, options);
    for (const QString& note : list.notes) {
        Report(note);
    }
    const bool written = Write(commandLine, workbook, path,
                               ManifestTexts(options.format, list.entries, !options.missing));
    return written && !list.Failed() ? 0 : 1;
}

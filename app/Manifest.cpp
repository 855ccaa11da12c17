/*
 * Builds a list of takes with their prompts from a workbook and writes it in the chosen format.
 * RunManifest imports the workbook, makes prompts of each sheet, combines them with the speakers
 * into one corpus list and hands that to Write, which picks a dataset folder, a single file or
 * standard output. Notes, errors and the summary go to standard error, so a list sent to standard
 * output is not mixed with them. Status 0 needs both a successful write and a list that did not
 * fail.
 */
#include "app/Manifest.h"

#include "app/CCommandLine.h"
#include "app/CRecordApp.h"
#include "app/StandardOutput.h"
#include "check/CDatasetFolder.h"
#include "check/OutputRefusal.h"
#include "platform/CStandardErrorMessages.h"
#include "recording/CorpusList.h"
#include "recording/RecordingControl.h"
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

// Whether the list goes to a dataset folder rather than to one file.
bool ToDataset(const CCommandLine& commandLine) {
    const QString& output = commandLine.Output();
    // A trailing slash asks for a folder even where none exists yet; without it, a path counts as
    // a folder only if one is already there.
    return AlwaysDataset(commandLine.Format()) || output.endsWith(u'/') ||
           QFileInfo(output).isDir();
}

// Writes the list: into a dataset folder, one file, or standard output; false once reported.
bool Write(const CCommandLine& commandLine, const ImportedWorkbook& workbook, const QString& path,
           const TakeList& list) {
    const ManifestFormat format = commandLine.Format();
    QString error;
    // With no output named this branch is skipped, even for a format that is always a dataset.
    if (!commandLine.Output().isEmpty() && ToDataset(commandLine)) {
        QString folder = commandLine.Output();
        // Strips every trailing slash, so "out//" becomes "out", but keeps the last character so
        // that "/" does not become empty.
        while (folder.size() > 1 && folder.endsWith(u'/')) {
            folder.chop(1);
        }
        const CDatasetFolder dataset(folder, path, workbook.takeFolder);
        if (!dataset.Write(format, ManifestTexts(format, list.entries, ManifestLayout::Dataset),
                           list.entries, &error)) {
            Report(error);
            return false;
        }
        return true;
    }
    const QByteArray text =
        ManifestTexts(format, list.entries,
                      commandLine.Missing() ? ManifestLayout::MissingList : ManifestLayout::List)
            .constFirst();
    if (commandLine.Output().isEmpty()) {
        CStandardOutput out;
        out.Write(std::string_view(text.constData(), std::size_t(text.size())));
        return out.Finish(0) == 0;
    }
    const QStringList files{commandLine.Output()};
    error = OutputRefusal(files, path, workbook.takeFolder);
    // The order matters: a refusal leaves its reason in error and stops SaveManifest from running
    // at all.
    if (!error.isEmpty() || !SaveManifest(files, {text}, &error)) {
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
    const CorpusList corpus = MakeCorpusList(
        sheets, CorpusSpeakers(workbook.takeFolder, path, commandLine.Speaker()),
        [](const QString& folder) { return std::make_shared<CVerdictCache>(folder); }, options);
    for (const QString& note : corpus.list.rowNotes + corpus.list.notes) {
        Report(note);
    }
    // The result is kept instead of returned at once, so that the summary is printed after a
    // failed write too.
    const bool written = Write(commandLine, workbook, path, corpus.list);
    Report(corpus.Summary(options.missing));
    return written && !corpus.list.Failed() ? 0 : 1;
}

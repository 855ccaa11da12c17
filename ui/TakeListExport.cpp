#include "ui/CRecordDlg.h"

#include "check/CDatasetFolder.h"
#include "check/OutputRefusal.h"
#include "platform/CSettings.h"
#include "platform/CUserMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/CorpusList.h"
#include "recording/HeaderRow.h"
#include "recording/RecordingControl.h"
#include "ui/CExportSaveDialog.h"
#include "ui/CInputHold.h"
#include "workbook/TakeFolder.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

#include <map>
#include <memory>
#include <vector>

namespace {

const char* const kFormatSetting = "takeListFormat";
constexpr int kListedNotes = 10;

// A sheet of the workbook as the export hands it to its worker, which finds its rows.
struct ExportedSheet {
    QString title;
    std::shared_ptr<const Sheet> cells;
    int firstRow = 0;
};

// Where the list goes and what goes into it.
struct ExportRequest {
    std::vector<ExportedSheet> sheets;
    QString workbook;
    QString takeFolder;
    QString output; // the tsv list's file, or the dataset folder
    ManifestFormat format = ManifestFormat::Tsv;
    NumberFormat numbers; // how the cells' real numbers are written
};

// What the export did: the rows it wrote and the notes of its list, or why it wrote nothing.
struct ExportOutcome {
    std::size_t rows = 0;
    QStringList notes;
    QString summary;
    QString error;
};

// The whole export, on a worker thread: every speaker's takes listed with the verdicts the
// marks use (judging the takes not yet in the cache reads them all), the texts made and
// written: a tsv list as one file, any other format as a dataset folder.
ExportOutcome Export(const ExportRequest& request, const SpeakerVerdicts& verdicts) {
    ExportOutcome outcome;
    std::vector<PromptSheet> sheets;
    for (const ExportedSheet& sheet : request.sheets) {
        sheets.push_back(SheetPrompts(sheet.title, sheet.cells, sheet.firstRow, request.numbers));
    }
    TakeListOptions options;
    options.format = request.format;
    const CorpusList corpus = MakeCorpusList(
        sheets, CorpusSpeakers(request.takeFolder, request.workbook), verdicts, options);
    const TakeList& list = corpus.list;
    bool written = false;
    if (AlwaysDataset(request.format)) {
        const CDatasetFolder dataset(request.output, request.workbook, request.takeFolder);
        written = dataset.Write(
            request.format, ManifestTexts(request.format, list.entries, ManifestLayout::Dataset),
            list.entries, &outcome.error);
    } else {
        const QStringList files{request.output};
        outcome.error = OutputRefusal(files, request.workbook, request.takeFolder);
        written =
            outcome.error.isEmpty() &&
            SaveManifest(files, ManifestTexts(request.format, list.entries, ManifestLayout::List),
                         &outcome.error);
    }
    if (written) {
        outcome.rows = list.entries.size();
        outcome.notes = list.rowNotes + list.notes;
        outcome.summary = corpus.Summary(false);
    }
    return outcome;
}

// Runs the export on a worker thread. The window keeps painting, but no input reaches it from
// the first moment to the last, so that no key meant for the save dialog starts a take or
// closes the window meanwhile; a busy box shows once the export lasts. The verdicts are those
// of store's cache of the take folder, which the marks use.
ExportOutcome ExportAside(QWidget* parent, const ExportRequest& request, CTakeVerdicts& store) {
    const CInputHold hold;
    // The caches are got here, on the main thread, for every folder the export may list.
    std::map<QString, std::shared_ptr<CVerdictCache>> caches;
    for (const CorpusSpeaker& speaker : CorpusSpeakers(request.takeFolder, request.workbook)) {
        caches[speaker.folder] = store.FolderVerdicts(speaker.folder);
    }
    const SpeakerVerdicts verdicts = [&caches](const QString& folder) { return caches.at(folder); };
    QProgressDialog busy(QStringLiteral("Judging the takes\u2026"), QString(), 0, 0, parent);
    busy.setWindowTitle(QStringLiteral("Exporting the take list"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(500);
    QEventLoop loop;
    ExportOutcome outcome;
    QThreadPool::globalInstance()->start([&] {
        outcome = Export(request, verdicts);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    return outcome;
}

// "Wrote 12 rows to takes.tsv", for the take line.
QString WroteText(std::size_t rows, const QString& output) {
    const QString count = rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
    return QStringLiteral("Wrote %1 to %2").arg(count, QFileInfo(output).fileName());
}

// The notes of the list for the user, at most kListedNotes of them.
QString NotesText(const QStringList& notes) {
    QStringList shown = notes.mid(0, kListedNotes);
    if (notes.size() > kListedNotes) {
        shown << QStringLiteral("and %1 more.").arg(notes.size() - kListedNotes);
    }
    return shown.join(u'\n');
}

} // namespace

// The take list of the workbook on show, of every sheet of it that is open, in the format the
// save dialog's filter names; the take line says how many rows went into it and a message
// tells of the rows and takes it could not list.
void CRecordDlg::OnExportTakeList() {
    const QString workbook = ShownWorkbook(m_session);
    if (workbook.isEmpty() || m_session.IsRecording()) {
        return;
    }
    ExportRequest request;
    request.workbook = workbook;
    request.numbers = m_session.m_numbers;
    for (int i = 0; i < int(m_session.m_sheets.size()); ++i) {
        const SheetEntry& sheet = m_session.m_sheets[i];
        if (sheet.workbook == workbook) {
            request.sheets.push_back({m_tabSheets.tabText(i), sheet.list->Cells().SharedSheet(),
                                      sheet.list->Marks().HasHeaderRow() ? 1 : 0});
        }
    }
    request.takeFolder = TakeFolderOf(workbook);
    ManifestFormat remembered = ManifestFormat::Tsv;
    ManifestFormatNamed(m_settings.Value(kFormatSetting, QStringLiteral("tsv")).toString(),
                        &remembered);
    // Beside the take folder, which is the workbook's path less its suffix.
    CExportSaveDialog dialog(this, QFileInfo(workbook).absolutePath(),
                             QFileInfo(workbook).completeBaseName(), remembered);
    const QPointer<QWidget> focus = focusWidget();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!chosen) {
        return;
    }
    request.format = dialog.Format();
    m_settings.SetValue(kFormatSetting, ManifestFormatNames().at(int(request.format)));
    request.output = dialog.selectedFiles().constFirst();
    const ExportOutcome outcome = ExportAside(this, request, m_session.m_verdicts);
    if (!outcome.error.isEmpty()) {
        m_session.m_messages.Show(
            QStringLiteral("The take list was not written: %1").arg(outcome.error));
        return;
    }
    ShowRefusal(m_session, WroteText(outcome.rows, request.output));
    if (!outcome.notes.isEmpty()) {
        m_session.m_messages.Show(NotesText(outcome.notes + QStringList{outcome.summary}));
    }
}

#include "ui/CRecordDlg.h"

#include "check/OutputRefusal.h"
#include "platform/CSettings.h"
#include "platform/CUserMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/HeaderRow.h"
#include "recording/RecordingControl.h"
#include "recording/TakeList.h"
#include "ui/CInputHold.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace {

// The save dialog's name filters, in the order of ManifestFormatNames, and the suffix each
// gives a typed name without one.
struct FormatFilter {
    ManifestFormat format;
    const char* filter;
    const char* suffix;
};
const FormatFilter kFilters[] = {
    {ManifestFormat::Tsv, "Tab-separated list (*.tsv)", "tsv"},
    {ManifestFormat::LjSpeech, "LJSpeech metadata (*.csv)", "csv"},
    {ManifestFormat::JsonLines, "JSON lines for NeMo and Hugging Face (*.jsonl)", "jsonl"},
    {ManifestFormat::Kaldi, "Kaldi wav.scp and text (*.wav.scp *.text)", ""},
};

const char* const kFormatSetting = "takeListFormat";
constexpr int kListedNotes = 10;

const FormatFilter& FilterNamed(const QString& filter) {
    for (const FormatFilter& each : kFilters) {
        if (filter == QLatin1String(each.filter)) {
            return each;
        }
    }
    return kFilters[0];
}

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
    QStringList files;
    ManifestFormat format = ManifestFormat::Tsv;
    NumberFormat numbers; // how the cells' real numbers are written
};

// What the export did: the rows it wrote and the notes of its list, or why it wrote nothing.
struct ExportOutcome {
    std::size_t rows = 0;
    QStringList notes;
    QString error;
};

// The whole export, on a worker thread: the files checked, the list made with the verdicts
// the marks use (judging the takes not yet in the cache reads them all), its texts made and
// written.
ExportOutcome Export(const ExportRequest& request, CVerdictCache& verdicts) {
    ExportOutcome outcome;
    outcome.error = OutputRefusal(request.files, request.workbook, request.takeFolder);
    if (!outcome.error.isEmpty()) {
        return outcome;
    }
    std::vector<PromptSheet> sheets;
    for (const ExportedSheet& sheet : request.sheets) {
        sheets.push_back(SheetPrompts(sheet.title, sheet.cells, sheet.firstRow, request.numbers));
    }
    TakeListOptions options;
    options.format = request.format;
    const TakeList list = MakeTakeList(sheets, verdicts, options);
    if (SaveManifest(request.files, ManifestTexts(request.format, list.entries), &outcome.error)) {
        outcome.rows = list.entries.size();
        outcome.notes = list.notes;
    }
    return outcome;
}

// Runs the export on a worker thread. The window keeps painting, but no input reaches it from
// the first moment to the last, so that no key meant for the save dialog starts a take or
// closes the window meanwhile; a busy box shows once the export lasts. The verdicts are those
// of store's cache of the take folder, which the marks use.
ExportOutcome ExportAside(QWidget* parent, const ExportRequest& request, CTakeVerdicts& store) {
    const CInputHold hold;
    const std::shared_ptr<CVerdictCache> verdicts = store.FolderVerdicts(request.takeFolder);
    QProgressDialog busy(QStringLiteral("Judging the takes\u2026"), QString(), 0, 0, parent);
    busy.setWindowTitle(QStringLiteral("Exporting the take list"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(500);
    QEventLoop loop;
    ExportOutcome outcome;
    QThreadPool::globalInstance()->start([&] {
        outcome = Export(request, *verdicts);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    return outcome;
}

// kaldi writes FILE.wav.scp and FILE.text: a name chosen as one of those stands for FILE.
QString OutputOf(const FormatFilter& filter, QString file) {
    if (filter.format == ManifestFormat::Kaldi) {
        for (const char* suffix : {".wav.scp", ".text"}) {
            if (file.endsWith(QLatin1String(suffix))) {
                file.chop(qsizetype(qstrlen(suffix)));
            }
        }
    }
    return file;
}

// "Wrote 12 rows to takes.tsv", for the take line.
QString WroteText(std::size_t rows, const QStringList& files) {
    QStringList names;
    for (const QString& file : files) {
        names << QFileInfo(file).fileName();
    }
    const QString count = rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
    return QStringLiteral("Wrote %1 to %2").arg(count, names.join(QStringLiteral(" and ")));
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
            request.takeFolder = sheet.takeFolder;
        }
    }
    QStringList filters;
    for (const FormatFilter& each : kFilters) {
        filters << QString::fromLatin1(each.filter);
    }
    QFileDialog dialog(this, QStringLiteral("Export the take list"), request.takeFolder,
                       filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The workbook's name without a suffix, which the format chosen adds.
    dialog.selectFile(QFileInfo(workbook).completeBaseName());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(QString::fromLatin1(FilterNamed(filter).suffix));
    });
    const QString remembered = m_settings.Value(kFormatSetting, filters.first()).toString();
    dialog.selectNameFilter(remembered);
    dialog.setDefaultSuffix(QString::fromLatin1(FilterNamed(remembered).suffix));
    const QPointer<QWidget> focus = focusWidget();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!chosen) {
        return;
    }
    const FormatFilter& filter = FilterNamed(dialog.selectedNameFilter());
    m_settings.SetValue(kFormatSetting, QString::fromLatin1(filter.filter));
    request.format = filter.format;
    request.files =
        ManifestFiles(filter.format, OutputOf(filter, dialog.selectedFiles().constFirst()));
    const ExportOutcome outcome = ExportAside(this, request, m_session.m_verdicts);
    if (!outcome.error.isEmpty()) {
        m_session.m_messages.Show(
            QStringLiteral("The take list was not written: %1").arg(outcome.error));
        return;
    }
    ShowRefusal(m_session, WroteText(outcome.rows, request.files));
    if (!outcome.notes.isEmpty()) {
        m_session.m_messages.Show(NotesText(outcome.notes));
    }
}

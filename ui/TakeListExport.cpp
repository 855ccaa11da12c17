#include "ui/CRecordDlg.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/HeaderRow.h"
#include "recording/RecordingControl.h"
#include "recording/TakeList.h"

#include "platform/CSettings.h"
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

// Makes the take list on a worker thread, with the verdicts the marks use: judging takes not
// yet in the cache reads them all.
// The window keeps painting; a busy box shows, and takes the input, once it lasts.
TakeList MakeTakeListAside(QWidget* parent, const std::vector<PromptSheet>& sheets,
                           const QString& folder, const TakeListOptions& options) {
    const std::shared_ptr<CVerdictCache> verdicts = CTakeVerdicts::Shared().FolderVerdicts(folder);
    QProgressDialog busy(QStringLiteral("Judging the takes\u2026"), QString(), 0, 0, parent);
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(500);
    QEventLoop loop;
    TakeList list;
    QThreadPool::globalInstance()->start([&] {
        list = MakeTakeList(sheets, *verdicts, options);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    return list;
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
    std::vector<PromptSheet> sheets;
    QString folder;
    for (int i = 0; i < int(m_session.m_sheets.size()); ++i) {
        const SheetEntry& sheet = m_session.m_sheets[i];
        if (sheet.workbook == workbook) {
            sheets.push_back(SheetPrompts(m_tabSheets.tabText(i), sheet.list->Cells().SharedSheet(),
                                          sheet.list->Marks().HasHeaderRow() ? 1 : 0));
            folder = sheet.takeFolder;
        }
    }
    QStringList filters;
    for (const FormatFilter& each : kFilters) {
        filters << QString::fromLatin1(each.filter);
    }
    QFileDialog dialog(this, QStringLiteral("Export the take list"), folder,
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
    TakeListOptions options;
    options.format = filter.format;
    const TakeList list = MakeTakeListAside(this, sheets, folder, options);
    const QStringList files =
        ManifestFiles(filter.format, OutputOf(filter, dialog.selectedFiles().constFirst()));
    QString error = OutputRefusal(files, workbook);
    if (!error.isEmpty() ||
        !SaveManifest(files, ManifestTexts(filter.format, list.entries), &error)) {
        ShowUserMessage(QStringLiteral("The take list was not written: %1").arg(error));
        return;
    }
    ShowRefusal(m_session, WroteText(list.entries.size(), files));
    if (!list.notes.isEmpty()) {
        ShowUserMessage(NotesText(list.notes));
    }
}

#include "ui/CRecordDlg.h"

#include "platform/CUserMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/HeaderRow.h"
#include "recording/PreparedImport.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/WorkbookSpeaker.h"
#include "ui/WorkbookSettings.h"
#include "workbook/EarlyWorkbookImport.h"
#include "workbook/ImportProbe.h"
#include "workbook/TakeFolder.h"
#include "workbook/WorkbookImport.h"
#include "workbook/WorkbookImportThread.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

void ReportSheetsLeftOut(CUserMessages& messages, int count) {
    const QString sheets =
        count == 1 ? QStringLiteral("1 sheet was") : QStringLiteral("%1 sheets were").arg(count);
    messages.Show(QStringLiteral("%1 left out: at most %2 sheets can be open at a time.")
                      .arg(sheets)
                      .arg(kMaxSheets));
}

const QString kHeaderRowOffer =
    QStringLiteral("第一行像是标题行：右键点击空白处，选 The first row is a header");

// The sheets added from first on are workbook's; its first row is their header when the user
// said so for it before, and their takes go to the folder of the speaker remembered for it.
void TakeWorkbook(CRecordingSession& session, const CSettings& settings, const QString& workbook,
                  int first) {
    for (int i = first; i < int(session.m_sheets.size()); ++i) {
        session.m_sheets[i].workbook = workbook;
    }
    SetHeaderRow(session, workbook, HeaderRowSetting(settings, workbook));
    bool refused = false;
    SetSpeaker(session, workbook, SpeakerSetting(settings, workbook, &refused));
    if (refused) {
        session.m_messages.Show(
            QStringLiteral("The speaker remembered for %1 is not a speaker id (letters, digits, "
                           "- and _); no speaker is set")
                .arg(QFileInfo(workbook).fileName()));
    }
}

// Once for each workbook, and while its first row is no header: when that row of one of the
// sheets just added looks like a header (looks), the take line says how to make it one. It
// waits while a take runs, whose file the take line names.
void OfferHeaderRow(const CRecordingSession& session, CSettings& settings, const QString& workbook,
                    bool looks) {
    if (!looks || session.IsRecording() || HasHeaderRow(session, workbook) ||
        HeaderRowOffered(settings, workbook)) {
        return;
    }
    ShowRefusal(session, kHeaderRowOffer);
    RememberHeaderRowOffered(settings, workbook);
}

// How long an import runs before the status line shows its progress, and how often it does.
constexpr int kImportProgressPeriod = 200; // ms

struct SheetCounts {
    int added = 0;
    int leftOut = 0;                 // the sheet table was full
    bool looksLikeHeaderRow = false; // the first row of one of those added does
    QString duplicateNames;          // DuplicateTakeNamesMessage of those added
};

// How many of an import's sheets the dialog has room for.
std::size_t SheetRoom(const CRecordDlg& dialog) {
    return kMaxSheets - std::min<std::size_t>(kMaxSheets, dialog.m_session.m_sheets.size());
}

// PrepareImport, or an incomplete one when the memory runs out: the window's thread then
// prepares the sheets itself and fails there as it would have without this.
PreparedImport PrepareOrNothing(const std::vector<SheetData>& sheets, std::size_t count,
                                int firstRow, const NumberFormat& numbers,
                                const std::atomic<bool>& stop) {
    try {
        return PrepareImport(sheets, count, firstRow, numbers, stop);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Adds the workbook's worksheets in order, as many as the sheet table takes, row 0 their
// header when firstRow is 1. What needs all of their rows comes from prepared, made on the
// reader's thread; made here when that was made for other sheets or another header row. Every
// list is filled before the first is added, so when the memory runs out (std::bad_alloc,
// passed on) none of them has been added.
SheetCounts AddSheets(CRecordDlg& dialog, const std::vector<SheetData>& sheets,
                      PreparedImport prepared, int firstRow) {
    const std::size_t count = std::min(SheetRoom(dialog), sheets.size());
    if (!prepared.IsFor(count, firstRow)) {
        const std::atomic<bool> running{false};
        prepared = PrepareImport(sheets, count, firstRow, dialog.m_session.m_numbers, running);
    }
    std::vector<std::unique_ptr<CPromptListCtrl>> lists;
    SheetCounts counts;
    for (std::size_t i = 0; i < count; ++i) {
        ProbeImport(ImportStep::List, i);
        lists.push_back(dialog.MakeList(sheets[i], std::move(prepared.sheets[i].names)));
        counts.looksLikeHeaderRow |= prepared.sheets[i].looksLikeHeaderRow;
    }
    counts.duplicateNames = prepared.duplicateNames;
    counts.leftOut = int(sheets.size() - lists.size());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (dialog.AddList(std::move(lists[i]), sheets[i]) != nullptr) {
            ++counts.added;
        } else {
            ++counts.leftOut;
        }
    }
    return counts;
}

// AddSheets, or none when the memory runs out: the workbook then fails as too large to open.
SheetCounts AddSheetsOrNone(CRecordDlg& dialog, ImportedWorkbook& workbook, PreparedImport prepared,
                            int firstRow) {
    try {
        return AddSheets(dialog, workbook.sheets, std::move(prepared), firstRow);
    } catch (const std::bad_alloc&) {
        workbook.RanOutOfMemory();
        return {};
    }
}

} // namespace

void CRecordDlg::OnOpenFile() {
    QFileDialog dialog(
        this, QStringLiteral("打开文件"), QString(),
        QStringLiteral("Worksheet Files (*.xls *.xlsx *.ods *.csv *.tsv *.txt);;All Files (*)"));
    // Qt's own dialog: the same on every desktop, and one whose widgets tests can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name is taken as it stands, whether or not such a file exists.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The focus goes back to where it was when the dialog closes, so that Enter in a list
    // goes on toggling takes; an import that adds sheets then moves it into the new list.
    const QPointer<QWidget> focus = focusWidget();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (chosen) {
        OpenWorkbook(dialog.selectedFiles().constFirst());
    }
}

std::shared_ptr<PreparedImport> CRecordDlg::PrepareAhead(EarlyWorkbookImport& started,
                                                         const NumberFormat& numbers) {
    auto prepared = std::make_shared<PreparedImport>();
    started.WorkAhead([prepared, numbers](const WorkbookImportThread* import,
                                          const ImportedWorkbook& workbook) {
        *prepared = PrepareOrNothing(workbook.sheets, kMaxSheets, 0, numbers, import->Stopped());
    });
    return prepared;
}

bool CRecordDlg::OpenWorkbook(const QString& path, EarlyWorkbookImport* started,
                              std::shared_ptr<PreparedImport> ahead) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (m_pImport) {
        ShowRefusal(m_session, QStringLiteral("%1 未打开：%2 正在打开")
                                   .arg(QFileInfo(fullPath).fileName(),
                                        QFileInfo(m_strImportPath).fileName()));
        return false;
    }
    if (m_pImportProgress == nullptr) {
        m_pImportProgress = new QTimer(this);
        m_pImportProgress->setInterval(kImportProgressPeriod);
        connect(m_pImportProgress, &QTimer::timeout, this, &CRecordDlg::ShowImportProgress);
    }
    m_strImportPath = fullPath;
    m_bImportProgressShown = false;
    m_bOpenHadFocus = focusWidget() == m_btnOpen;
    m_btnOpen->setEnabled(false);
    m_pFocusDuringImport = focusWidget();
    // The reader's thread prepares what adding the sheets needs from all of their rows, for
    // the room and the header row of now, and hands that with the end of its work to this
    // thread, where the sheets are added; a stopped import's end finds another import, or
    // none, and is dropped. What was prepared ahead for the same room and header row is
    // taken as it is.
    const std::size_t room = SheetRoom(*this);
    const int firstRow = HeaderRowSetting(m_settings, fullPath) ? 1 : 0;
    const bool takesOver = started != nullptr && started->Path() == fullPath;
    if (!takesOver) {
        ahead.reset();
    }
    const WorkbookImportThread::Done done = [this, room, firstRow, numbers = m_session.m_numbers,
                                             ahead](const WorkbookImportThread* import,
                                                    const ImportedWorkbook& workbook) {
        const std::size_t count = std::min(room, workbook.sheets.size());
        auto prepared = std::make_shared<PreparedImport>(
            ahead && ahead->IsFor(count, firstRow)
                ? std::move(*ahead)
                : PrepareOrNothing(workbook.sheets, room, firstRow, numbers, import->Stopped()));
        QMetaObject::invokeMethod(
            this, [this, import, prepared] { FinishImport(import, std::move(*prepared)); },
            Qt::QueuedConnection);
    };
    // A read of this workbook that began before the window existed goes on where it is.
    if (takesOver) {
        m_pImport = started->Take(done);
    }
    if (!m_pImport) {
        m_pImport = std::make_unique<WorkbookImportThread>(fullPath, done);
    }
    m_pImportProgress->start();
    return true;
}

void CRecordDlg::ShowImportProgress() {
    if (m_pImport && !m_session.IsRecording()) {
        ShowStatus(QStringLiteral("正在打开 %1%").arg(int(m_pImport->ShareRead() * 100)), 0);
        m_bImportProgressShown = true;
    }
}

// Ends the running import, if any, without adding its sheets; its reader stops at its next
// read. The status line shows "已停止" again where the import's progress was.
void CRecordDlg::StopImport() {
    if (!m_pImport) {
        return;
    }
    m_pImport.reset();
    m_pImportProgress->stop();
    m_btnOpen->setEnabled(true);
    // The keyboard goes back to the open button it was on, unless the user has moved it since;
    // an import that adds sheets then moves it into the new list.
    if (m_bOpenHadFocus && focusWidget() == m_pFocusDuringImport) {
        m_btnOpen->setFocus(Qt::OtherFocusReason);
    }
    if (m_bImportProgressShown && !m_session.IsRecording()) {
        ::ShowStatus(m_session, false);
    }
}

void CRecordDlg::FinishImport(const WorkbookImportThread* import, PreparedImport prepared) {
    if (import != m_pImport.get()) {
        return;
    }
    ImportedWorkbook workbook = m_pImport->Result();
    StopImport();
    emit workbookOpened(AddWorkbook(m_strImportPath, workbook, std::move(prepared)));
}

bool CRecordDlg::AddWorkbook(const QString& fullPath, ImportedWorkbook& workbook,
                             PreparedImport prepared) {
    const int nFirstNew = int(m_session.m_sheets.size());
    const bool bSwitch = nFirstNew > 0;
    const int firstRow = HeaderRowSetting(m_settings, fullPath) ? 1 : 0;
    const SheetCounts counts = AddSheetsOrNone(*this, workbook, std::move(prepared), firstRow);
    if (!workbook.Opened()) {
        m_session.m_messages.Show(
            QStringLiteral("Program cannot open %1\n%2")
                .arg(QFileInfo(fullPath).fileName(), workbook.FailureReason()));
    }
    if (counts.added > 0) {
        // Made here, once the sheets are in, so that a workbook that adds none, or an import
        // that was stopped, leaves no folder behind.
        MakeFolderIfMissing(workbook.takeFolder);
        TakeWorkbook(m_session, m_settings, fullPath, nFirstNew);
    }

    // With nothing new to show, the sheet on show stays, and so does the folder its takes go
    // to; otherwise the first new sheet is shown, and its take folder becomes the current one.
    if (counts.added > 0 || m_session.m_sheets.empty()) {
        m_tabSheets.LayoutPages();
    }
    if (counts.added > 0) {
        // The first sheet of a further workbook becomes the one shown; the keyboard goes on in
        // the list now shown, at the row all lists share.
        CPromptListCtrl* shown = m_session.m_sheets[nFirstNew].list;
        if (bSwitch) {
            m_session.m_nCurrentSheet = nFirstNew;
            ShowCurrentSheet();
        } else {
            ShowSheetRow(m_session, *shown);
        }
        shown->setFocus(Qt::OtherFocusReason);
        OfferHeaderRow(m_session, m_settings, fullPath, counts.looksLikeHeaderRow);
        ShowIdleLevel();
    }
    RedrawMonitor();
    if (counts.leftOut > 0) {
        ReportSheetsLeftOut(m_session.m_messages, counts.leftOut);
    }
    if (!counts.duplicateNames.isEmpty()) {
        m_session.m_messages.Show(counts.duplicateNames);
    }
    return workbook.Opened();
}

CPromptListCtrl* CRecordDlg::AddSheet(const SheetData& sheet) {
    if (m_session.m_sheets.size() >= kMaxSheets) {
        return nullptr;
    }
    return AddList(MakeList(sheet, IndexTakeNames(sheet.sheet, m_session.m_numbers)), sheet);
}

std::unique_ptr<CPromptListCtrl> CRecordDlg::MakeList(const SheetData& sheet, TakeNameIndex names) {
    // The dialog makes its fonts at its first paint; a workbook named on the command line is
    // opened before that, and its lists need the list font all the same.
    EnsureFonts();
    auto list = std::make_unique<CPromptListCtrl>(m_session, &m_tabSheets);
    list->ApplyListStyle(m_fontList);
    // Hidden until its tab shows it, the list lays out none of its rows meanwhile.
    list->hide();
    list->Marks().UseIndex(sheet.sheet, std::move(names));
    list->Cells().Show(sheet.sheet);
    return list;
}

CPromptListCtrl* CRecordDlg::AddList(std::unique_ptr<CPromptListCtrl> list,
                                     const SheetData& sheet) {
    if (!m_tabSheets.AddPage(m_tabSheets.count(), sheet.title, list.get())) {
        return nullptr;
    }
    // Tab goes from the sheet tabs into the list on show and from there to the open button.
    QWidget::setTabOrder(list.get(), m_btnOpen);
    m_pLastList = list.release();
    m_session.AddSheet(*m_pLastList, sheet.takeFolder);
    return m_pLastList;
}

#include "ui/CRecordDlg.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/DuplicateTakeNames.h"
#include "recording/HeaderRow.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "ui/WorkbookSettings.h"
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

void ReportSheetsLeftOut(int count) {
    const QString sheets =
        count == 1 ? QStringLiteral("1 sheet was") : QStringLiteral("%1 sheets were").arg(count);
    ShowUserMessage(QStringLiteral("%1 left out: at most %2 sheets can be open at a time.")
                        .arg(sheets)
                        .arg(kMaxSheets));
}

// Tells the user, in one message for the whole import, of the take names that more than one
// row of the sheets added from first on uses; tabs names each sheet.
void ReportDuplicateTakeNames(const CRecordingSession& session, const CSheetTabCtrl& tabs,
                              int first) {
    std::vector<NamedList> lists;
    for (int i = first; i < int(session.m_sheets.size()); ++i) {
        const CPromptListCtrl* list = session.m_sheets[i].list;
        lists.push_back({tabs.tabText(i), list, list->Marks().HasHeaderRow() ? 1 : 0});
    }
    const QString message = DuplicateTakeNamesMessage(FindDuplicateTakeNames(lists));
    if (!message.isEmpty()) {
        ShowUserMessage(message);
    }
}

const QString kHeaderRowOffer =
    QStringLiteral("第一行像是标题行：右键点击空白处，选 The first row is a header");

// The sheets added from first on are workbook's; its first row is their header when the user
// said so for it before.
void TakeWorkbook(CRecordingSession& session, const QString& workbook, int first) {
    for (int i = first; i < int(session.m_sheets.size()); ++i) {
        session.m_sheets[i].workbook = workbook;
    }
    SetHeaderRow(session, workbook, HeaderRowSetting(workbook));
}

// Once for each workbook, and while its first row is no header: when that row of one of the
// sheets added from first on looks like a header, the take line says how to make it one. It
// waits while a take runs, whose file the take line names.
void OfferHeaderRow(const CRecordingSession& session, const QString& workbook, int first) {
    if (session.IsRecording() || HasHeaderRow(session, workbook) || HeaderRowOffered(workbook)) {
        return;
    }
    const auto added = session.m_sheets.begin() + first;
    if (std::none_of(added, session.m_sheets.end(),
                     [](const SheetEntry& sheet) { return LooksLikeHeaderRow(*sheet.list); })) {
        return;
    }
    ShowRefusal(session, kHeaderRowOffer);
    RememberHeaderRowOffered(workbook);
}

// How long an import runs before the status line shows its progress, and how often it does.
constexpr int kImportProgressPeriod = 200; // ms

struct SheetCounts {
    int added = 0;
    int leftOut = 0; // the sheet table was full
};

// Adds the workbook's worksheets in order, as many as the sheet table takes. Every list is
// filled before the first is added, so when the memory runs out (std::bad_alloc, passed on)
// none of them has been added.
SheetCounts AddSheets(CRecordDlg& dialog, const std::vector<SheetData>& sheets) {
    const std::size_t room =
        kMaxSheets - std::min<std::size_t>(kMaxSheets, dialog.m_session.m_sheets.size());
    std::vector<std::unique_ptr<CPromptListCtrl>> lists;
    for (std::size_t i = 0; i < std::min(room, sheets.size()); ++i) {
        ProbeImport(ImportStep::List, i);
        lists.push_back(dialog.MakeList(sheets[i]));
    }
    SheetCounts counts;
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
SheetCounts AddSheetsOrNone(CRecordDlg& dialog, ImportedWorkbook& workbook) {
    try {
        return AddSheets(dialog, workbook.sheets);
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

bool CRecordDlg::OpenWorkbook(const QString& path) {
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
    // The reader's thread hands the end of its work to this thread, where the sheets are
    // added; a stopped import's end finds another import, or none, and is dropped.
    m_pImport = std::make_unique<WorkbookImportThread>(fullPath, [this](const auto* import) {
        QMetaObject::invokeMethod(
            this, [this, import] { FinishImport(import); }, Qt::QueuedConnection);
    });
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

void CRecordDlg::FinishImport(const WorkbookImportThread* import) {
    if (import != m_pImport.get()) {
        return;
    }
    ImportedWorkbook workbook = m_pImport->Result();
    StopImport();
    emit workbookOpened(AddWorkbook(m_strImportPath, workbook));
}

bool CRecordDlg::AddWorkbook(const QString& fullPath, ImportedWorkbook& workbook) {
    const int nFirstNew = int(m_session.m_sheets.size());
    const bool bSwitch = nFirstNew > 0;
    const SheetCounts counts = AddSheetsOrNone(*this, workbook);
    if (!workbook.Opened()) {
        ShowUserMessage(QStringLiteral("Program cannot open %1\n%2")
                            .arg(QFileInfo(fullPath).fileName(), workbook.FailureReason()));
    }
    if (counts.added > 0) {
        // Made here, once the sheets are in, so that a workbook that adds none, or an import
        // that was stopped, leaves no folder behind.
        MakeFolderIfMissing(workbook.takeFolder);
        TakeWorkbook(m_session, fullPath, nFirstNew);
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
        OfferHeaderRow(m_session, fullPath, nFirstNew);
        ShowIdleLevel();
    }
    RedrawMonitor();
    if (counts.leftOut > 0) {
        ReportSheetsLeftOut(counts.leftOut);
    }
    ReportDuplicateTakeNames(m_session, m_tabSheets, nFirstNew);
    return workbook.Opened();
}

CPromptListCtrl* CRecordDlg::AddSheet(const SheetData& sheet) {
    if (m_session.m_sheets.size() >= kMaxSheets) {
        return nullptr;
    }
    return AddList(MakeList(sheet), sheet);
}

std::unique_ptr<CPromptListCtrl> CRecordDlg::MakeList(const SheetData& sheet) {
    // The dialog makes its fonts at its first paint; a workbook named on the command line is
    // opened before that, and its lists need the list font all the same.
    EnsureFonts();
    auto list = std::make_unique<CPromptListCtrl>(m_session, &m_tabSheets);
    list->ApplyListStyle(m_fontList);
    // Hidden until its tab shows it, the list lays out none of its rows meanwhile.
    list->hide();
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

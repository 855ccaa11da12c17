#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/DuplicateTakeNames.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "ui/CRecordDlg.h"
#include "ui/SheetTable.h"
#include "workbook/TakeFolder.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <cerrno>
#include <memory>

namespace {

// Puts the text of every cell that has a record into the list's cells; the others read as
// the ten spaces of an empty cell without being stored. One fill is one model reset, so
// no view sees a change of rows.
void FillCells(CSheetModel& cells, const XlsSheet& sheet) {
    cells.BeginFill(int(sheet.RowCount()), int(sheet.ColumnCount()));
    std::u16string text;
    for (const PlacedCell& placed : sheet.Cells()) {
        if (placed.cell.Kind() == CellKind::Empty) {
            continue;
        }
        text.clear();
        AppendCellText(text, placed.cell);
        cells.SetCellText(int(placed.row), int(placed.column), text);
    }
    cells.EndFill();
}

// Opens the workbook of any format, or tells the user which file cannot be opened and the
// reader's reason.
std::unique_ptr<Workbook> OpenAnyWorkbook(const QString& path) {
    errno = 0;
    std::unique_ptr<Workbook> workbook =
        OpenWorkbookFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    if (workbook->Error() != XlsError::None) {
        const std::string reason = XlsFailureText(workbook->Error(), errno);
        ShowUserMessage(QStringLiteral("Program cannot open %1\n%2")
                            .arg(QFileInfo(path).fileName(), QString::fromStdString(reason)));
    }
    return workbook;
}

void ReportSheetsLeftOut(int count) {
    const QString sheets =
        count == 1 ? QStringLiteral("1 sheet was") : QStringLiteral("%1 sheets were").arg(count);
    ShowUserMessage(QStringLiteral("%1 left out: at most %2 sheets can be open at a time.")
                        .arg(sheets)
                        .arg(kMaxSheets));
}

// Tells the user, in one message for the whole import, of the take names that more than one
// row of the sheets added from first on uses.
void ReportDuplicateTakeNames(const CSheetTabCtrl& tabs, int first) {
    std::vector<NamedList> lists;
    for (int i = first; i < g_nSheets; ++i) {
        lists.push_back({tabs.tabText(i), g_sheetLists[i]});
    }
    const QString message = DuplicateTakeNamesMessage(FindDuplicateTakeNames(lists));
    if (!message.isEmpty()) {
        ShowUserMessage(message);
    }
}

// Makes path's take folder the current one and creates it when it is missing (one level,
// as the start of a take does; a failure shows when a take cannot be written).
void UseTakeFolderOf(const QString& path) {
    g_strTakeFolder = TakeFolderOf(path);
    if (!FolderExists(g_strTakeFolder)) {
        QDir().mkdir(g_strTakeFolder);
    }
}

struct SheetCounts {
    int added = 0;
    int leftOut = 0; // the sheet table was full
};

// Adds the workbook's worksheets in order, as many as the sheet table takes.
SheetCounts AddSheets(CRecordDlg& dialog, const Workbook& workbook) {
    SheetCounts counts;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        const XlsSheet* sheet = workbook.SheetAt(i);
        if (sheet == nullptr) {
            continue;
        }
        if (dialog.AddSheet(*sheet)) {
            ++counts.added;
        } else {
            ++counts.leftOut;
        }
    }
    return counts;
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
    const bool bSwitch = g_nSheets > 0;
    const int nFirstNew = g_nSheets;
    const QString previousFolder = g_strTakeFolder;
    const QString fullPath = QFileInfo(path).absoluteFilePath();

    // A file that is no workbook gets no take folder beside it.
    const std::unique_ptr<Workbook> workbook = OpenAnyWorkbook(fullPath);
    const bool opened = workbook->Error() == XlsError::None;
    if (opened) {
        UseTakeFolderOf(fullPath);
    }
    const SheetCounts counts = opened ? AddSheets(*this, *workbook) : SheetCounts();

    if (counts.added == 0 && g_nSheets > 0) {
        // Nothing new to show: the sheet on show stays, and so does the folder its takes go to.
        g_strTakeFolder = previousFolder;
    } else {
        m_tabSheets.LayoutPages();
    }
    // The first sheet of a further workbook becomes the one shown.
    if (bSwitch && counts.added > 0) {
        g_nCurrentSheet = nFirstNew;
        ShowCurrentSheet();
    }
    if (counts.added > 0) {
        // The keyboard goes on in the list now shown, at the row all lists share.
        CPromptListCtrl* shown = g_sheetLists[nFirstNew];
        ShowSheetRow(*shown);
        shown->setFocus(Qt::OtherFocusReason);
    }
    RedrawMonitor();
    if (counts.leftOut > 0) {
        ReportSheetsLeftOut(counts.leftOut);
    }
    ReportDuplicateTakeNames(m_tabSheets, nFirstNew);
    return opened;
}

bool CRecordDlg::AddSheet(const XlsSheet& sheet) {
    if (g_nSheets >= kMaxSheets) {
        return false;
    }
    // The dialog makes its fonts at its first paint; a workbook named on the command line is
    // opened before that, and its lists need the list font all the same.
    EnsureFonts();
    auto list = std::make_unique<CPromptListCtrl>(&m_tabSheets);
    list->ApplyListStyle(m_fontList);
    FillCells(list->Cells(), sheet);
    if (!m_tabSheets.AddPage(m_tabSheets.count(), QString::fromStdU16String(SheetTitle(sheet)),
                             list.get())) {
        return false;
    }
    // Tab goes from the sheet tabs into the list on show and from there to the open button.
    QWidget::setTabOrder(list.get(), m_btnOpen);
    m_pLastList = list.release();
    m_pLastList->Marks().SetTakeFolder(g_strTakeFolder);
    g_sheetFolders[g_nSheets] = g_strTakeFolder;
    g_sheetLists[g_nSheets] = m_pLastList;
    ++g_nSheets;
    return true;
}

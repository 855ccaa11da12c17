#pragma once

#include "audio/CMonitorTarget.h"
#include "recording/CRecordingSession.h"
#include "recording/CRecordingView.h"
#include "recording/PreparedImport.h"
#include "ui/CGrowingLayout.h"
#include "ui/CLevelMeter.h"
#include "ui/CSheetTabCtrl.h"
#include "ui/CWaveMonitor.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class CInputMenu;
class CSettings;
class CUserMessages;
class CPromptListCtrl;
class CTakeLine;
class CReviewPanel;
struct ImportedWorkbook;
struct SheetData;
class EarlyWorkbookImport;
class WorkbookImportThread;
struct TemplateControl;
class QAction;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

// The main window: the sheet tabs with the prompt lists, the large prompt display, the
// open button, the recording status and the waveform monitor with its level labels.
// Controls sit at the pixel positions taken from the dialog-unit layout while the window has
// the layout's size; a larger window spreads them as CGrowingLayout says.
class CRecordDlg : public QDialog, public CMonitorTarget, public CRecordingView {
    Q_OBJECT

public:
    // Control IDs of the layout.
    enum ControlId {
        IDC_TAB_SHEETS = 1001,
        IDC_PROMPT = 1011,
        IDC_OPEN_FILE = 1012,
        IDC_RADIO_CONTINUOUS = 1018,
        IDC_RADIO_SELECT = 1019,
        IDC_STATUS_CAPTION = 1020,
        IDC_STATUS = 1021,
        IDC_TAKE_LINE = 1024, // below the status: the take's file, or why there is none
        IDC_SHOW_SHEET = 1022,
        IDC_MONITOR = 1023,
        IDC_LEVEL = 1028, // the live input level beside the monitor
        IDC_LEVEL_INFINITY = 1027,
    };
    // The About item of the window menu.
    static constexpr unsigned IDM_ABOUTBOX = 0x0010;
    // Window-menu item: keep the half second before each Enter in the take (remembered).
    static constexpr unsigned IDM_PREROLL = 0x0020;
    static constexpr unsigned kPreRollMs = 500;
    // Window-menu item: the first row of the shown sheet's workbook is a header (remembered
    // per workbook).
    static constexpr unsigned IDM_HEADER_ROW = 0x0030;
    // Window-menu item: writes the take list of the shown sheet's workbook (the format chosen
    // last is remembered).
    static constexpr unsigned IDM_EXPORT_TAKE_LIST = 0x0040;
    // Window-menu items: in the continuous mode a take ends at the speaker's pause and the
    // next row's begins (remembered), and how long that pause is (remembered).
    static constexpr unsigned IDM_GO_ON_AT_PAUSE = 0x0070;
    static constexpr unsigned IDM_PAUSE_LENGTH = 0x0080;
    // Window-menu item: asks who reads the shown sheet's workbook; that speaker's takes go to
    // a folder of their own (remembered per workbook).
    static constexpr unsigned IDM_SPEAKER = 0x0050;

    // settings are what the window remembers between runs; messages: where this window's
    // session tells the user what went wrong; both outlive the dialog.
    // numbers: how the real numbers of the lists' cells are written, the user's as read at
    // start-up.
    CRecordDlg(CSettings& settings, CUserMessages& messages, NumberFormat numbers = {},
               QWidget* parent = nullptr);
    ~CRecordDlg() override;

    // Stores the text colour of the status line (0x00BBGGRR, so 0 is black and
    // 255 red); it takes effect when the status text is set next.
    void SetStatusColor(unsigned colour);
    // Sets the text of the control id (a static or a button); for the status line 1021 in
    // the stored status colour.
    void SetDlgItemText(int id, const QString& text);

    // What the recording control shows: the status, the prompt and the take line.
    void ShowStatus(const QString& text, unsigned colour) override;
    void ShowPrompt(const QString& text) override;
    void ShowTakeFile(const QString& fileName, const QString& folder,
                      const QString& verdict) override;
    void ShowRunningTake(const QString& fileName, const QString& folder, const QElapsedTimer& since,
                         const QString& listening) override;
    void ShowPlaying(const QString& file, std::chrono::milliseconds length) override;
    void ShowReason(const QString& reason) override;
    // The control with that id, or null.
    QWidget* GetDlgItem(int id) const;
    // Control 1024.
    CTakeLine& TakeLine() const;
    // The Input submenu of the window menu.
    CInputMenu& InputMenu() const { return *m_pInputMenu; }

    // Shows the sheet m_nCurrentSheet of the session: selects its tab and shows its list only.
    void ShowCurrentSheet();

    // The waveform monitor: clears the panel to the level grid and replays the stored trace.
    void RedrawMonitor();
    void RestartMonitor() override;
    void DrawSamples(const short* samples, unsigned count) override;

    // The open button's handler and the same work for a path given on the command line:
    // imports the workbook and adds its sheets. The workbook is read on a thread of its own
    // while the window goes on: it repaints, its keys and the close box work and a running
    // take goes on; from 0.2 s on the status line shows how much of the file has been read
    // (except while a take runs, whose status stays). When the reader is done the sheets are
    // added and workbookOpened tells whether the file could be opened. False, with the reason
    // on the take line, when another import is still running; the open button is disabled
    // meanwhile. started, when it is the import of the same file begun before the window
    // was made, is taken over instead of reading the file again, and ahead (PrepareAhead of
    // it) is used when it was made for this window's room and header row.
    void OnOpenFile();
    bool OpenWorkbook(const QString& path, EarlyWorkbookImport* started = nullptr,
                      std::shared_ptr<PreparedImport> ahead = nullptr);
    // Has started's thread prepare its sheets for a window with none open yet and no header
    // row, as soon as its read is over and while the window is still being made; what it
    // makes is for OpenWorkbook.
    static std::shared_ptr<PreparedImport> PrepareAhead(EarlyWorkbookImport& started,
                                                        const NumberFormat& numbers);
    bool Importing() const { return m_pImport != nullptr; }
    // Creates the prompt list of one worksheet, appends it to the open sheets and the tabs
    // and fills it; its takes go to the sheet's take folder. Null, with nothing appended,
    // when kMaxSheets are open.
    CPromptListCtrl* AddSheet(const SheetData& sheet);
    // The two halves of AddSheet, so an import can fill every list before it adds any: a
    // list holding the sheet's cells, on no tab yet, its take marks kept by names (the
    // IndexTakeNames of the sheet), and the adding of such a list (null, the list dropped,
    // when kMaxSheets are open).
    std::unique_ptr<CPromptListCtrl> MakeList(const SheetData& sheet, TakeNameIndex names);
    CPromptListCtrl* AddList(std::unique_ptr<CPromptListCtrl> list, const SheetData& sheet);

    // A command of the window menu: IDM_ABOUTBOX or one of the usual window commands.
    void OnSysCommand(unsigned command);
    // From the end of the initialisation until the destructor has ended the takes: message
    // boxes stand over the dialog meanwhile.
    bool IsOpen() const { return m_bOpen; }

    CSettings& m_settings;                  // what the window remembers between runs
    unsigned m_crStatus = 0;                // text colour of the status line
    QFont m_fontPrompt;                     // the prompt display 1011, from the first paint on
    QFont m_fontStatus;                     // statics 1020 and 1021, from the first paint on
    QFont m_fontList;                       // every prompt list, from the first paint on
    QFont m_fontTakeLine;                   // the take line 1024, from the first paint on
    CPromptListCtrl* m_pLastList = nullptr; // the prompt list created last
    CWaveMonitor m_wndMonitor;              // control 1023
    CLevelMeter m_levelMeter;               // control 1028
    // The recording state, the recorder and the open sheets of this window; it outlives the
    // lists, which go with m_tabSheets. Its recorder's capture thread draws on this dialog's
    // monitor and level (CMonitorTarget), so both outlive the session.
    CRecordingSession m_session;
    QRadioButton* m_btnContinuous = nullptr; // control 1018
    QPushButton* m_btnOpen = nullptr;        // control 1012
    QString m_strPrompt;                     // text of 1011 in data exchange
    int m_nMode = -1;                        // 0 = 1018 checked, 1 = 1019 checked, -1 = neither
    CSheetTabCtrl m_tabSheets;               // control 1001; destroyed first, deleting its pages
    QIcon m_hIcon;                           // the application icon
    CReviewPanel* m_pReview = nullptr;       // progress of the shown sheet, its keys

signals:
    // An import has ended; opened is false when the file could not be opened.
    void workbookOpened(bool opened);

public slots:
    // Ends a running take with a complete file, then closes the dialog (Escape, the close
    // box, the window menu, a termination signal). A running import is stopped first: its
    // reader fails at its next read, and its sheets are not added.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateControl(const TemplateControl& control);
    QList<QRadioButton*> ModeButtons() const;
    void CreateSystemMenu();
    void SetPreRoll(bool on);
    // Ticks the items and has the session's next takes read hands-free as remembered.
    void UseGoOnAtPause();
    void UseChosenInput();
    void PlaceTakeLine();
    // The take line names the workbook on show.
    void ShowWorkbookName();
    // The monitor shows the take file at path, once a worker has read it (the empty panel
    // for an empty path or while no take is there), unless it shows that file already.
    void ShowTakeOverview(const QString& path);
    void OnOverviewReady(const QString& path, std::shared_ptr<const TakeOverview> overview);
    void ShowIdleLevel();
    // Whether a control that takes input lies at pos (or holds what lies there).
    bool TakesInputAt(QPoint pos) const;
    void ToggleHeaderRow();
    void ShowHeaderRowItem();
    void OnExportTakeList();
    void OnSpeaker();
    void DoDataExchange(bool bSaveAndValidate);
    void UpdateData(bool bSaveAndValidate);
    void OnInitDialog();
    void EnsureFonts();
    void OnRadioContinuous();
    void OnRadioSelect();
    void ShowImportProgress();
    // The import ended; prepared is what its reader's thread made of all of its rows.
    void FinishImport(const WorkbookImportThread* import, PreparedImport prepared);
    bool AddWorkbook(const QString& fullPath, ImportedWorkbook& workbook, PreparedImport prepared);
    void StopImport();

    QHash<int, QWidget*> m_controls; // the controls by id (the level labels have none)
    CGrowingLayout m_layout;         // where the controls go in a window larger than designed
    bool m_bFontsCreated = false;
    bool m_bOpen = false;
    QMenu* m_pSysMenu = nullptr; // the window menu, opened by a right click
    QAction* m_pActPreRoll = nullptr;
    QAction* m_pActGoOnAtPause = nullptr;
    QAction* m_pActPauseLength = nullptr;
    CInputMenu* m_pInputMenu = nullptr;
    QAction* m_pActHeaderRow = nullptr;
    QAction* m_pActExport = nullptr;
    QAction* m_pActSpeaker = nullptr;
    QAction* m_pActRestore = nullptr;
    QAction* m_pActMinimize = nullptr;
    QAction* m_pActMaximize = nullptr;
    std::unique_ptr<WorkbookImportThread> m_pImport; // the import running, or null
    QString m_strImportPath;                         // the workbook it reads
    QTimer* m_pImportProgress = nullptr;             // shows its progress on the status line
    bool m_bImportProgressShown = false;
    // Whether the open button had the focus when it was disabled for the import, and where
    // the focus went then.
    bool m_bOpenHadFocus = false;
    QPointer<QWidget> m_pFocusDuringImport;
    // The take file the monitor shows while no take runs; empty for the empty panel.
    QString m_strOverviewPath;
};

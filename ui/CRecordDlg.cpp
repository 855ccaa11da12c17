#include "ui/CRecordDlg.h"

#include "audio/CSoundIn.h"
#include "platform/CSettings.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/HeaderRow.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/TakePlayback.h"
#include "recording/WorkbookSpeaker.h"
#include "ui/CAboutDlg.h"
#include "ui/CGrowingLayout.h"
#include "ui/CInputMenu.h"
#include "ui/CLevelMeter.h"
#include "ui/CPromptDisplay.h"
#include "ui/CReviewPanel.h"
#include "ui/CSpeakerDlg.h"
#include "ui/CTakeLine.h"
#include "ui/DialogUnits.h"
#include "ui/HandsFreeSettings.h"
#include "ui/LogicalFont.h"
#include "ui/Resources.h"
#include "ui/StaticText.h"
#include "ui/WorkbookSettings.h"
#include "workbook/WorkbookImportThread.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

enum class ControlKind { Tab, Static, Prompt, TakeLine, PushButton, Radio, Monitor, Level };

struct TemplateControl {
    int id; // -1 for the level labels, which nothing addresses
    ControlKind kind;
    const char* text;
    bool visible;
    int x, y, width, height; // dialog units
    Anchor anchor;           // how it follows a window larger than the template
};

namespace {

const char* const kPreRollSetting = "capture/preRoll";

// The layout in template order, which is also the order of creation and of the tab key.
constexpr TemplateControl kTemplate[] = {
    {1001, ControlKind::Tab, "", true, 7, 7, 325, 198, Anchor::Sheets},
    {1011, ControlKind::Prompt, "Static", true, 27, 209, 516, 233, Anchor::Prompt},
    {1012, ControlKind::PushButton, "选取文件", true, 579, 259, 52, 14, Anchor::RightColumn},
    {1018, ControlKind::Radio, "sequence", false, 544, 227, 52, 10, Anchor::RightColumn},
    {1019, ControlKind::Radio, "Select", false, 599, 229, 52, 10, Anchor::RightColumn},
    {1020, ControlKind::Static, "Static", true, 566, 291, 86, 30, Anchor::RightColumn},
    {1021, ControlKind::Static, "Static", true, 566, 326, 91, 52, Anchor::RightColumn},
    // The take line begins right below the status's one line of text, in the empty lower part of
    // the status's rectangle, so that its lines have the room they need (PlaceTakeLine moves it
    // below a status of two lines), and ends above the key hint along the foot.
    {1024, ControlKind::TakeLine, "", true, 548, 350, 118, 90, Anchor::RightFoot},
    {1022, ControlKind::PushButton, "Button1", false, 573, 387, 50, 14, Anchor::RightColumn},
    {1023, ControlKind::Monitor, "", true, 338, 20, 289, 185, Anchor::Monitor},
    {1028, ControlKind::Level, "", true, 566, 7, 86, 12, Anchor::TopRight},
    {-1, ControlKind::Static, "-6", true, 633, 67, 18, 8, Anchor::MonitorScale},
    {-1, ControlKind::Static, "-6", true, 633, 151, 18, 10, Anchor::MonitorScale},
    {-1, ControlKind::Static, "-12", true, 633, 88, 18, 9, Anchor::MonitorScale},
    {-1, ControlKind::Static, "-12", true, 633, 130, 18, 10, Anchor::MonitorScale},
    {-1, ControlKind::Static, "0", true, 633, 23, 18, 8, Anchor::MonitorScale},
    {-1, ControlKind::Static, "0", true, 633, 194, 18, 10, Anchor::MonitorScale},
    {1027, ControlKind::Static, "-9999", true, 633, 110, 21, 8, Anchor::MonitorScale},
    {-1, ControlKind::Static, "-18", true, 633, 100, 18, 8, Anchor::MonitorScale},
    {-1, ControlKind::Static, "-18", true, 633, 119, 18, 8, Anchor::MonitorScale},
};

constexpr int kTemplateWidth = 670;
constexpr int kTemplateHeight = 449;

QRect TemplatePixels(const TemplateControl& control) {
    return DialogUnitsToPixels(control.x, control.y, control.width, control.height);
}

QRect TemplatePixels(int id) {
    for (const TemplateControl& control : kTemplate) {
        if (control.id == id) {
            return TemplatePixels(control);
        }
    }
    return {};
}

QSize DesignedClientSize() {
    return DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight).size();
}

CGrowingLayout DesignedLayout() {
    return CGrowingLayout(DesignedClientSize(), TemplatePixels(CRecordDlg::IDC_TAB_SHEETS),
                          TemplatePixels(CRecordDlg::IDC_MONITOR),
                          TemplatePixels(CRecordDlg::IDC_PROMPT));
}

// The usual window commands of the window menu.
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_MAXIMIZE = 0xF030;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;

QColor ColourFromBgr(unsigned colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QLabel* CreateStatic(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    MakeStaticText(*label);
    return label;
}

QPushButton* CreatePushButton(QWidget* parent, const QString& text) {
    auto* button = new QPushButton(text, parent);
    // No default button: Enter outside a prompt list clicks only a button that has the focus.
    button->setAutoDefault(false);
    // A click leaves the focus where it is, in the list whose takes Enter toggles; the Tab
    // key still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Checks the radio at index within buttons and clears the others; -1 clears all.
void SetRadioGroup(const QList<QRadioButton*>& buttons, int index) {
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(true);
    }
}

int RadioGroupIndex(const QList<QRadioButton*>& buttons) {
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

} // namespace

CRecordDlg::CRecordDlg(CSettings& settings, CUserMessages& messages, NumberFormat numbers,
                       QWidget* parent)
    : QDialog(parent), m_settings(settings), m_wndMonitor(this), m_levelMeter(this),
      m_session(messages, this, this, std::move(numbers)), m_tabSheets(m_session, this),
      m_hIcon(LoadIcon()), m_layout(DesignedLayout()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setWindowTitle("volume");
    // The template's size is the smallest the window takes; a larger one spreads the controls.
    setMinimumSize(DesignedClientSize());
    resize(DesignedClientSize());
    CreateControls();
    OnInitDialog();
}

CRecordDlg::~CRecordDlg() {
    // These end while the dialog is whole: a list that ended them as it goes would show the
    // status on a dialog, and look at lists, already taken apart.
    StopImport();
    StopRunningTake(m_session);
    StopTakePlayback(m_session);
    m_bOpen = false;
    // The input menu watches the session's sound server, which goes with the session, before
    // the dialog's children would.
    delete m_pInputMenu;
    m_pInputMenu = nullptr;
}

void CRecordDlg::CreateControls() {
    for (const TemplateControl& control : kTemplate) {
        QWidget* widget = CreateControl(control);
        widget->setGeometry(TemplatePixels(control));
        widget->setVisible(control.visible);
        m_layout.Add(widget, control.anchor);
        if (control.id != -1) {
            m_controls.insert(control.id, widget);
        }
    }
    m_tabSheets.SetDesignedWidth(m_tabSheets.width());
    m_btnContinuous = static_cast<QRadioButton*>(GetDlgItem(IDC_RADIO_CONTINUOUS));
    m_btnOpen = static_cast<QPushButton*>(GetDlgItem(IDC_OPEN_FILE));
    m_wndMonitor.Trace().Resize(m_wndMonitor.width(), m_wndMonitor.height());
    connect(m_btnOpen, &QPushButton::clicked, this, &CRecordDlg::OnOpenFile);
    connect(ModeButtons().at(1), &QAbstractButton::clicked, this, &CRecordDlg::OnRadioSelect);
    connect(m_btnContinuous, &QAbstractButton::clicked, this, &CRecordDlg::OnRadioContinuous);
    connect(static_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW_SHEET)), &QAbstractButton::clicked,
            this, &CRecordDlg::ShowCurrentSheet);
}

QWidget* CRecordDlg::CreateControl(const TemplateControl& control) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::Tab:
        return &m_tabSheets;
    case ControlKind::Monitor:
        return &m_wndMonitor;
    case ControlKind::Level:
        return &m_levelMeter;
    case ControlKind::Static:
        return CreateStatic(this, text);
    case ControlKind::TakeLine:
        return new CTakeLine(this);
    case ControlKind::Prompt: {
        auto* prompt = new CPromptDisplay(this);
        prompt->setText(text);
        return prompt;
    }
    case ControlKind::PushButton:
        return CreatePushButton(this, text);
    case ControlKind::Radio:
        return new QRadioButton(text, this);
    }
    return nullptr;
}

QList<QRadioButton*> CRecordDlg::ModeButtons() const {
    return {m_btnContinuous, static_cast<QRadioButton*>(GetDlgItem(IDC_RADIO_SELECT))};
}

void CRecordDlg::DoDataExchange(bool bSaveAndValidate) {
    auto* prompt = static_cast<QLabel*>(GetDlgItem(IDC_PROMPT));
    if (bSaveAndValidate) {
        m_strPrompt = prompt->text();
        m_nMode = RadioGroupIndex(ModeButtons());
    } else {
        prompt->setText(m_strPrompt);
        SetRadioGroup(ModeButtons(), m_nMode);
    }
}

void CRecordDlg::UpdateData(bool bSaveAndValidate) {
    DoDataExchange(bSaveAndValidate);
}

void CRecordDlg::OnInitDialog() {
    UpdateData(false);
    // Without a sample store the monitor stays blank; the dialog works on.
    m_wndMonitor.Trace().AllocateStore();
    m_pReview = new CReviewPanel(this, m_session);
    m_pReview->AddToLayout(m_layout);
    // A verdict on a take of this session that comes in shows on the take line of the take it
    // judged; the verdicts that only colour the marks leave the line as it is.
    connect(&m_session.m_verdicts, &CTakeVerdicts::Judged, this, [this](const QString& path) {
        if (m_session.m_verdicts.Find(path)) {
            ShowTakeLine(m_session);
        }
        // The take on show changed, or its file is complete now: it is read again.
        if (path == m_strOverviewPath && m_wndMonitor.ShowsOverview()) {
            m_session.m_verdicts.Overview(path);
        }
    });
    connect(&m_session.m_verdicts, &CTakeVerdicts::OverviewReady, this,
            &CRecordDlg::OnOverviewReady);
    CreateSystemMenu();
    setWindowIcon(m_hIcon);
    m_crStatus = 0;
    SetDlgItemText(IDC_OPEN_FILE, "打开文件");
    SetDlgItemText(IDC_RADIO_CONTINUOUS, "连续录音");
    SetDlgItemText(IDC_RADIO_SELECT, "选择录音");
    SetDlgItemText(IDC_STATUS_CAPTION, "录音状态:");
    setWindowTitle("Qirun录音");
    SetRadioGroup(ModeButtons(), 0);
    m_session.m_mode = RecordMode::Continuous;
    m_bOpen = true;
    SetDlgItemText(IDC_LEVEL_INFINITY, QStringLiteral("-\u221E"));
    m_btnOpen->setFocus();
}

void CRecordDlg::CreateSystemMenu() {
    m_pSysMenu = new QMenu(this);
    const auto addCommand = [this](const QString& text, unsigned command) {
        QAction* action = m_pSysMenu->addAction(text);
        action->setData(command);
        return action;
    };
    m_pActRestore = addCommand("&Restore", SC_RESTORE);
    m_pActMinimize = addCommand("Mi&nimize", SC_MINIMIZE);
    m_pActMaximize = addCommand("Ma&ximize", SC_MAXIMIZE);
    m_pSysMenu->addSeparator();
    addCommand("&Close\tAlt+F4", SC_CLOSE);
    m_pSysMenu->addSeparator();
    m_pReview->AddCommands(*m_pSysMenu);
    m_pSysMenu->addSeparator();
    m_pActSpeaker = addCommand("&Speaker\u2026", IDM_SPEAKER);
    m_pInputMenu = new CInputMenu(m_session.m_soundServer, m_settings, this);
    m_pSysMenu->addMenu(m_pInputMenu);
    connect(m_pInputMenu, &CInputMenu::InputChanged, this, &CRecordDlg::UseChosenInput);
    UseChosenInput();
    m_pActPreRoll = addCommand("Keep the &half second before each Enter", IDM_PREROLL);
    m_pActPreRoll->setCheckable(true);
    if (m_settings.Value(kPreRollSetting, false).toBool()) {
        SetPreRoll(true);
    }
    m_pActGoOnAtPause = addCommand("&Go on at each pause", IDM_GO_ON_AT_PAUSE);
    m_pActGoOnAtPause->setCheckable(true);
    m_pActPauseLength = addCommand(PauseItemText(m_settings), IDM_PAUSE_LENGTH);
    UseGoOnAtPause();
    m_pActHeaderRow = addCommand("The &first row is a header", IDM_HEADER_ROW);
    m_pActHeaderRow->setCheckable(true);
    m_pActExport = addCommand("Export the take &list\u2026", IDM_EXPORT_TAKE_LIST);
    connect(m_pSysMenu, &QMenu::aboutToShow, this, &CRecordDlg::ShowHeaderRowItem);
    const QString about = LoadString(IDS_ABOUTBOX);
    if (!about.isEmpty()) {
        m_pSysMenu->addSeparator();
        addCommand(about, IDM_ABOUTBOX);
    }
}

// The fonts are made once, at the first paint or when a list needs the list font before it.
void CRecordDlg::EnsureFonts() {
    if (m_bFontsCreated) {
        return;
    }
    m_fontList = CreateFontIndirect({50, kFontWeightDefault, "Arial"});
    m_fontPrompt = CreateFontIndirect({120, kFontWeightDefault, "Arial"});
    m_fontStatus = CreateFontIndirect({30, kFontWeightBold, "Arial"});
    m_fontTakeLine = CreateFontIndirect({20, kFontWeightDefault, "Arial"});
    GetDlgItem(IDC_PROMPT)->setFont(m_fontPrompt);
    GetDlgItem(IDC_STATUS_CAPTION)->setFont(m_fontStatus);
    GetDlgItem(IDC_STATUS)->setFont(m_fontStatus);
    TakeLine().setFont(m_fontTakeLine);
    SetDlgItemText(IDC_STATUS, "已停止");
    m_bFontsCreated = true;
}

void CRecordDlg::SetStatusColor(unsigned colour) {
    m_crStatus = colour;
}

void CRecordDlg::SetDlgItemText(int id, const QString& text) {
    QWidget* control = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (id == IDC_STATUS) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ColourFromBgr(m_crStatus));
            label->setPalette(palette);
        }
        label->setText(text);
        if (id == IDC_STATUS) {
            PlaceTakeLine();
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

QWidget* CRecordDlg::GetDlgItem(int id) const {
    return m_controls.value(id);
}

CTakeLine& CRecordDlg::TakeLine() const {
    return *static_cast<CTakeLine*>(GetDlgItem(IDC_TAKE_LINE));
}

void CRecordDlg::ShowCurrentSheet() {
    m_tabSheets.SetCurSel(m_session.m_nCurrentSheet);
    ShowSheet(m_session, m_session.m_nCurrentSheet);
    update();
}

void CRecordDlg::RedrawMonitor() {
    m_wndMonitor.Trace().Redraw();
    m_wndMonitor.RequestRepaint();
}

// The colour goes first, so that the new text is drawn in it.
void CRecordDlg::ShowStatus(const QString& text, unsigned colour) {
    SetStatusColor(colour);
    SetDlgItemText(IDC_STATUS, text);
}

void CRecordDlg::ShowPrompt(const QString& text) {
    SetDlgItemText(IDC_PROMPT, text);
}

void CRecordDlg::ShowTakeFile(const QString& fileName, const QString& folder,
                              const QString& verdict) {
    ShowWorkbookName();
    TakeLine().ShowTakeFile(fileName, folder, verdict);
    m_wndMonitor.Overview().StopCursor();
    ShowTakeOverview(folder + u'/' + fileName);
}

void CRecordDlg::ShowRunningTake(const QString& fileName, const QString& folder,
                                 const QElapsedTimer& since, const QString& listening) {
    ShowWorkbookName();
    TakeLine().ShowRunningTake(fileName, folder, since, listening);
    // While a take runs the monitor is its live trace.
    m_strOverviewPath.clear();
    m_wndMonitor.Overview().StopCursor();
    m_wndMonitor.ShowOverview(false);
}

void CRecordDlg::ShowPlaying(const QString& file, std::chrono::milliseconds length) {
    ShowWorkbookName();
    // The take line's clock and the monitor's cursor both follow the sound heard.
    const HeardTimeSource heard = [this] { return m_session.m_recorder.HeardTime(); };
    TakeLine().ShowPlaying(file, length, heard);
    ShowTakeOverview(QDir(m_session.TakeFolder()).filePath(file));
    m_wndMonitor.Overview().StartCursor(heard);
}

void CRecordDlg::ShowReason(const QString& reason) {
    ShowWorkbookName();
    TakeLine().ShowReason(reason, m_session.TakeFolder());
    // A row that cannot have a take shows none; a key refused on another row leaves the
    // monitor as it is.
    const CPromptListCtrl* list = ShownList(m_session);
    if (!m_session.IsRecording() && !m_session.IsPlaying() &&
        (list == nullptr || !NoTakeReason(*list, m_session.m_nCurrentRow).isEmpty())) {
        ShowTakeOverview(QString());
    }
}

void CRecordDlg::ShowTakeOverview(const QString& path) {
    if (m_wndMonitor.ShowsOverview() && path == m_strOverviewPath) {
        return;
    }
    m_strOverviewPath = path;
    m_wndMonitor.Overview().Show(nullptr);
    m_wndMonitor.ShowOverview(true);
    if (!path.isEmpty()) {
        m_session.m_verdicts.Overview(path);
    }
}

void CRecordDlg::OnOverviewReady(const QString& path,
                                 std::shared_ptr<const TakeOverview> overview) {
    if (path == m_strOverviewPath && m_wndMonitor.ShowsOverview()) {
        m_wndMonitor.Overview().Show(std::move(overview));
    }
}

void CRecordDlg::ShowWorkbookName() {
    const QString workbook = QFileInfo(ShownWorkbook(m_session)).fileName();
    const SheetEntry* shown = m_session.ShownSheet();
    TakeLine().ShowWorkbook(
        shown == nullptr || shown->speaker.isEmpty()
            ? workbook
            : QStringLiteral("%1 \u2014 speaker %2").arg(workbook, shown->speaker));
}

void CRecordDlg::RestartMonitor() {
    m_wndMonitor.Trace().Restart();
    m_wndMonitor.RequestRepaint();
}

void CRecordDlg::DrawSamples(const short* samples, unsigned count) {
    m_levelMeter.Feed(samples, count);
    m_wndMonitor.RequestRepaint(m_wndMonitor.Trace().Draw(samples, count));
}

// Off by default, so takes begin at the key unless the user asks; the choice is remembered.
// While it is on the sound input stays open, so the system shows the microphone in use.
void CRecordDlg::SetPreRoll(bool on) {
    m_pActPreRoll->setChecked(on);
    CSoundIn::KeepInputOpen(m_session.m_soundServer, on ? kPreRollMs : 0,
                            m_session.m_recorder.Input());
    ShowIdleLevel();
}

// A take that runs keeps what it began with; the take line tells from the next one on.
void CRecordDlg::UseGoOnAtPause() {
    m_pActGoOnAtPause->setChecked(IsGoOnAtPauseOn(m_settings));
    m_pActPauseLength->setText(PauseItemText(m_settings));
    m_session.m_goOnAtPause = RememberedGoOnAtPause(m_settings);
}

// While the input is kept open and a workbook is open, the live level shows the input before
// the first take too, so the speaker can set the gain.
void CRecordDlg::ShowIdleLevel() {
    const bool idleInput = m_pActPreRoll->isChecked() && !m_session.m_sheets.empty();
    m_levelMeter.ShowIdleInput(idleInput ? &m_session.m_soundServer : nullptr);
}

// The next take records from the input now chosen (a running take keeps its own), and the
// take line names it; the pre-roll keeps that input open instead of the one before.
void CRecordDlg::UseChosenInput() {
    std::string input = m_pInputMenu->Source();
    const bool changed = input != m_session.m_recorder.Input();
    m_session.m_recorder.SetInput(std::move(input));
    TakeLine().ShowInput(m_pInputMenu->InputLine());
    if (changed && m_pActPreRoll && m_pActPreRoll->isChecked()) {
        SetPreRoll(true);
    }
}

// Off for a workbook at first; the choice is remembered for that workbook and holds for all of
// its sheets, also those of it opened again.
void CRecordDlg::ToggleHeaderRow() {
    const QString workbook = ShownWorkbook(m_session);
    if (workbook.isEmpty()) {
        return;
    }
    const bool on = !HasHeaderRow(m_session, workbook);
    SetHeaderRow(m_session, workbook, on);
    RememberHeaderRow(m_settings, workbook, on);
    ShowHeaderRowItem();
}

// The items tell of the workbook on show, and do nothing while none is; no take list is
// written while a take runs, whose file is not complete.
void CRecordDlg::ShowHeaderRowItem() {
    const QString workbook = ShownWorkbook(m_session);
    m_pActHeaderRow->setEnabled(!workbook.isEmpty());
    m_pActExport->setEnabled(!workbook.isEmpty() && !m_session.IsRecording());
    m_pActSpeaker->setEnabled(!workbook.isEmpty() && !m_session.IsRecording());
    m_pActHeaderRow->setChecked(!workbook.isEmpty() && HasHeaderRow(m_session, workbook));
}

// The speaker holds for every sheet of the workbook on show, also those of it opened again, and
// is remembered for it. Not while a take runs, whose file stays in the folder it began in.
void CRecordDlg::OnSpeaker() {
    const QString workbook = ShownWorkbook(m_session);
    if (workbook.isEmpty() || m_session.IsRecording()) {
        return;
    }
    CSpeakerDlg dialog(QFileInfo(workbook).fileName(), SpeakerOf(m_session, workbook), this);
    const QPointer<QWidget> focus = focusWidget();
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    if (!chosen || m_session.IsRecording()) {
        return;
    }
    SetSpeaker(m_session, workbook, dialog.Speaker());
    RememberSpeaker(m_settings, workbook, dialog.Speaker());
}

void CRecordDlg::OnSysCommand(unsigned command) {
    switch (command & 0xFFF0) {
    case IDM_PREROLL: {
        // The remembered choice decides, not the item's tick: a real menu has already
        // toggled a checkable item by the time it returns it.
        const bool on = !m_settings.Value(kPreRollSetting, false).toBool();
        SetPreRoll(on);
        m_settings.SetValue(kPreRollSetting, on);
        break;
    }
    case IDM_GO_ON_AT_PAUSE:
        RememberGoOnAtPause(m_settings, !IsGoOnAtPauseOn(m_settings)); // as IDM_PREROLL
        UseGoOnAtPause();
        break;
    case IDM_PAUSE_LENGTH:
        if (AskForPause(this, m_settings)) {
            UseGoOnAtPause();
        }
        break;
    case IDM_HEADER_ROW:
        ToggleHeaderRow();
        break;
    case IDM_EXPORT_TAKE_LIST:
        OnExportTakeList();
        break;
    case IDM_SPEAKER:
        OnSpeaker();
        break;
    case IDM_ABOUTBOX: {
        CAboutDlg about(this);
        about.exec();
        break;
    }
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_MAXIMIZE:
        showMaximized();
        break;
    case SC_RESTORE:
        showNormal();
        break;
    case SC_CLOSE:
        close();
        break;
    default:
        break;
    }
}

void CRecordDlg::OnRadioContinuous() {
    UpdateData(true);
    m_session.m_mode = m_nMode == 0 ? RecordMode::Continuous : RecordMode::Select;
}

void CRecordDlg::OnRadioSelect() {
    OnRadioContinuous();
}

void CRecordDlg::reject() {
    StopImport();
    StopRunningTake(m_session);
    QDialog::reject();
}

void CRecordDlg::paintEvent(QPaintEvent* event) {
    EnsureFonts();
    QDialog::paintEvent(event);
}

void CRecordDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_layout.Apply(size());
    PlaceTakeLine();
}

// The status is as tall as its text, which an import's progress ("正在打开 21%") wraps onto a
// second line, and the take line begins below it; its foot stays where the layout puts it.
void CRecordDlg::PlaceTakeLine() {
    if (m_controls.isEmpty()) {
        return; // a resize before the controls are made
    }
    QWidget& status = *GetDlgItem(IDC_STATUS);
    const Growth growth = m_layout.GrowthFor(size());
    QRect place = CGrowingLayout::Place(TemplatePixels(IDC_STATUS), Anchor::RightColumn, growth);
    place.setHeight(std::min(place.height(), status.heightForWidth(place.width())));
    status.setGeometry(place);
    QRect line = CGrowingLayout::Place(TemplatePixels(IDC_TAKE_LINE), Anchor::RightFoot, growth);
    line.setTop(std::max(line.top(), place.bottom() + 1));
    TakeLine().setGeometry(line);
}

void CRecordDlg::keyPressEvent(QKeyEvent* event) {
    // The prompt lists take Enter before it gets here. Elsewhere Enter clicks the open
    // button when that has the focus and never closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == m_btnOpen) {
            m_btnOpen->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A right click on the dialog's own area, or on a control that takes no input (the
// statics and the monitor), opens the window menu there; so does the Menu key wherever the
// keyboard is, so that the menu can be reached without a mouse.
void CRecordDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard && TakesInputAt(event->pos())) {
        event->ignore();
        return;
    }
    const bool normal = !isMaximized() && !isMinimized();
    m_pActRestore->setEnabled(!normal);
    m_pActMinimize->setEnabled(!isMinimized());
    m_pActMaximize->setEnabled(!isMaximized());
    if (QAction* chosen = m_pSysMenu->exec(event->globalPos())) {
        OnSysCommand(chosen->data().toUInt());
    }
}

bool CRecordDlg::TakesInputAt(QPoint pos) const {
    for (QWidget* w = childAt(pos); w != nullptr && w != this; w = w->parentWidget()) {
        if (w->focusPolicy() != Qt::NoFocus) {
            return true;
        }
    }
    return false;
}

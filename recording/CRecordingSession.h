#pragma once

#include "audio/PauseSettings.h"
#include "recording/CReviewEvents.h"
#include "recording/CSessionRecorder.h"
#include "recording/CTakeFolderWatches.h"
#include "recording/CTakeVerdicts.h"
#include "workbook/reader/NumberFormat.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

class CMonitorTarget;
class CUserMessages;
class CPromptListCtrl;
class CRecordingView;

// At most this many worksheets are open at a time.
constexpr int kMaxSheets = 50;

// One imported worksheet: its prompt list, the folder its takes go to and its workbook. Entry i of
// the open sheets is tab i and page i of the sheet tabs; the tab holds the sheet's title. The
// entry is the one owner of the sheet's take folder: the session, the list's marks and its
// takes all ask it. While a speaker is set the takes go to that speaker's folder inside the
// workbook's take folder (SetSpeaker).
struct SheetEntry {
    CPromptListCtrl* list = nullptr;
    QString takeFolder;     // where the sheet's takes go: the speaker's folder while one is set
    QString workbook;       // the absolute path of the workbook it came from; empty when none
    QString workbookFolder; // the workbook's take folder, whatever the speaker
    QString speaker;        // the speaker's id; empty while none is set
};

// What the session is doing: a take runs, a take plays back, or neither.
enum class SessionState { Stopped, Recording, Playing };

// What a move to another row does while a take runs: in the continuous mode it ends the take
// and starts the row's, in the select mode the take goes on until Enter.
enum class RecordMode { Select, Continuous };

// What every prompt list of one window shares: the one recorder of every take and playback,
// what it is doing, the mode, the current row, the take folder, and the open sheets. The main
// dialog owns it and makes every list with it; the recording control's operations take it and
// are the only ones that start, move and end takes. User-interface thread only, but for the
// playback counter.
class CRecordingSession {
public:
    // messages: where what goes wrong in this session is told, from any thread; it outlives
    // the session. view: where the prompt, the status and the take line are shown; monitor:
    // what the takes' sound is drawn on, from the capture thread; null shows nothing. numbers:
    // how the real numbers of the lists' cells are written.
    explicit CRecordingSession(CUserMessages& messages, CRecordingView* view = nullptr,
                               CMonitorTarget* monitor = nullptr, NumberFormat numbers = {})
        : m_messages(messages), m_pView(view), m_pMonitor(monitor), m_numbers(std::move(numbers)) {}
    CRecordingSession(const CRecordingSession&) = delete;
    CRecordingSession& operator=(const CRecordingSession&) = delete;

    CUserMessages& m_messages;

    CRecordingView* const m_pView;
    CMonitorTarget* const m_pMonitor;
    // The user's, read at start-up; every list of the session, its take names and its take
    // lists write real numbers so. Any thread may read it.
    const NumberFormat m_numbers;

    bool IsRecording() const { return m_state == SessionState::Recording; }
    bool IsPlaying() const { return m_state == SessionState::Playing; }

    SessionState m_state = SessionState::Stopped;
    RecordMode m_mode = RecordMode::Continuous;
    // In the continuous mode, with settings: each take started from now on ends by itself at
    // the speaker's pause and the next row without a take begins there (GoOnAtPause).
    std::optional<PauseSettings> m_goOnAtPause;
    // What the running take was started with: it ends at a pause when set.
    std::optional<PauseSettings> m_listening;
    int m_nCurrentRow = -1;     // the row whose take the next Enter starts; -1 = none
    bool m_bRowClicked = false; // set by the first row click in any list; never cleared
    // The list whose row is being recorded, null while no take runs: its marks show the row as
    // being recorded whatever list the user is in.
    CPromptListCtrl* m_pTakeList = nullptr;
    QString m_strTakeFile;     // the path of the running take's file, less ".wav"; empty when none
    QElapsedTimer m_takeClock; // since the key that started the running take
    // Counts the playbacks started, so the end of one that was stopped already counts for
    // nothing; the playback thread reads it.
    std::atomic<unsigned> m_nPlayback{0};
    QString m_strPlayingFile; // the playing file as the take line names it; user-interface thread

    // The open sheets in the order of their tabs; only AddSheet appends to it and nothing is
    // ever removed.
    std::vector<SheetEntry> m_sheets;
    int m_nCurrentSheet = 0; // the entry ShowCurrentSheet shows; set by an import
    int m_nShownSheet = 0;   // the entry on show; set by ShowSheet alone

    // Appends the sheet of list whose takes go to takeFolder; its marks follow that folder.
    void AddSheet(CPromptListCtrl& list, const QString& takeFolder);
    // The sheet on show, null before the first import.
    const SheetEntry* ShownSheet() const;
    // Where the next take goes: the shown sheet's take folder, without a trailing separator;
    // empty while there is no sheet.
    QString TakeFolder() const;

    // The verdicts of this session's takes, which colour its lists' marks and its take line.
    CTakeVerdicts m_verdicts;
    // Tells the review panel of this session's window when what it shows may have changed.
    CReviewEvents m_reviewEvents;
    // The session's sound server: its connection and input streams, which the recorder, the
    // input menu and the level meter share.
    CSoundServer m_soundServer;
    // The watches of the take folders of this session's lists: the lists that show one folder
    // share its watch, and so its running take; another session's lists have watches of their
    // own.
    CTakeFolderWatches m_folderWatches;

    // Declared last, so it goes first: its takes complete while the rest is whole.
    CSessionRecorder m_recorder{*this};
};

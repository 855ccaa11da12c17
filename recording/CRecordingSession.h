#pragma once

#include <QString>

#include <atomic>
#include <vector>

class CMonitorTarget;
class CPromptListCtrl;
class CRecordingView;

// At most this many worksheets are open at a time.
constexpr int kMaxSheets = 50;

// One imported worksheet: its prompt list, the folder its takes go to and its workbook. Entry i of
// the open sheets is tab i and page i of the sheet tabs; the tab holds the sheet's title.
struct SheetEntry {
    CPromptListCtrl* list = nullptr;
    QString takeFolder;
    QString workbook; // the absolute path of the workbook it came from; empty when none
};

// What every prompt list of one window shares: whether and where a take runs, the mode, the
// current row, the take folder, the playback, and the open sheets. The main dialog owns it and
// makes every list with it; the recording control's operations take it. User-interface thread
// only, but for the playback counter.
class CRecordingSession {
public:
    // view: where the prompt, the status and the take line are shown; monitor: what the
    // takes' sound is drawn on, from the capture thread; null shows nothing.
    explicit CRecordingSession(CRecordingView* view = nullptr, CMonitorTarget* monitor = nullptr)
        : m_pView(view), m_pMonitor(monitor) {}
    CRecordingSession(const CRecordingSession&) = delete;
    CRecordingSession& operator=(const CRecordingSession&) = delete;

    CRecordingView* const m_pView;
    CMonitorTarget* const m_pMonitor;

    // Whether a take runs: it does while a list's recorder holds it.
    bool IsRecording() const { return m_pTakeRecorder != nullptr; }

    int m_nRecordMode = 1;      // 1 = continuous, 0 = select
    int m_nCurrentRow = -1;     // the row whose take the next Enter starts; -1 = none
    bool m_bRowClicked = false; // set by the first row click in any list; never cleared
    QString m_strTakeFolder;    // where the next take goes, without a trailing separator
    // The list whose recorder holds the running take, null while stopped. Every stop goes to
    // it, so a take started in one list ends in that list's recorder whatever list the user is
    // in; its folder watch marks the take's row as being recorded.
    CPromptListCtrl* m_pTakeRecorder = nullptr;
    QString m_strTakeFile; // the path of the running take's file, less ".wav"; empty when none

    // The list whose recorder plays a take, null when none plays.
    CPromptListCtrl* m_pPlayingList = nullptr;
    // Counts the playbacks started, so the end of one that was stopped already counts for
    // nothing; the playback thread reads it.
    std::atomic<unsigned> m_nPlayback{0};

    // The open sheets in the order of their tabs; only the dialog's AddSheet appends to it and
    // nothing is ever removed.
    std::vector<SheetEntry> m_sheets;
    int m_nCurrentSheet = 0; // the entry ShowCurrentSheet shows; set by an import
};

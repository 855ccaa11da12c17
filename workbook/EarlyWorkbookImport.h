#pragma once

#include "workbook/WorkbookImportThread.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

// The import of a workbook named on the command line, started before the window that shows it
// exists, so that the read goes on while the window's libraries, fonts and sound-server
// connection are made. Once read, its thread does the work given ahead (WorkAhead) while the
// window is still being made, then waits for the window to say what it does with the sheets
// (Take), and does it there.
class EarlyWorkbookImport {
public:
    // Starts reading path, an absolute path.
    explicit EarlyWorkbookImport(const QString& path);
    // Stops an import that was never taken and waits for its thread.
    ~EarlyWorkbookImport();
    EarlyWorkbookImport(const EarlyWorkbookImport&) = delete;
    EarlyWorkbookImport& operator=(const EarlyWorkbookImport&) = delete;

    const QString& Path() const { return m_path; }
    // Work on the sheets that needs nothing of the window: ahead runs on the import's thread
    // as soon as the read is over (at once there when it is over already), unless the import
    // was dropped. Given once, before Take; the work Take hands over runs after it on the same
    // thread and finds what it made.
    void WorkAhead(WorkbookImportThread::Done ahead);
    // Hands the import over, once: done runs on the import's thread as soon as the read is
    // over, at once there when it is over already. Null when it was taken before.
    std::unique_ptr<WorkbookImportThread> Take(WorkbookImportThread::Done done);

private:
    // What the import's thread waits on; shared with it, as the import moves out on Take.
    struct Handover {
        std::mutex mutex;
        std::condition_variable given;
        WorkbookImportThread::Done ahead;
        WorkbookImportThread::Done done;
        bool dropped = false; // never taken: the thread ends without doing anything
    };

    QString m_path;
    std::shared_ptr<Handover> m_handover;
    std::unique_ptr<WorkbookImportThread> m_import;
};

#pragma once

#include "workbook/WorkbookImport.h"
#include "workbook/reader/ReadWatch.h"

#include <QString>

#include <functional>
#include <thread>

// One import (ImportWorkbook, which makes no take folder: the thread that adds the sheets
// does) running on a thread of its own, so that the thread that started
// it goes on with its work meanwhile. done(this, workbook) runs on the import's thread when the
// import is over, with what it read, so that work on all of it is done there too; Result()
// then gives the workbook.
class WorkbookImportThread {
public:
    using Done =
        std::function<void(const WorkbookImportThread* import, const ImportedWorkbook& workbook)>;
    WorkbookImportThread(const QString& path, Done done);
    // Stops a running import and waits for its thread.
    ~WorkbookImportThread();
    WorkbookImportThread(const WorkbookImportThread&) = delete;
    WorkbookImportThread& operator=(const WorkbookImportThread&) = delete;

    // The share of the file read so far, from 0 to 1 (a reader that reads parts twice is held
    // below 1 until it is done).
    double ShareRead() const;
    // Makes the import's further reads fail, so that it ends soon without sheets.
    void Stop() { m_watch.stop = true; }
    // Becomes true with Stop, for the work done makes to end early too.
    const std::atomic<bool>& Stopped() const { return m_watch.stop; }
    // Waits for the import and gives its result; once only.
    ImportedWorkbook Result();

private:
    ReadWatch m_watch;
    std::uint64_t m_size = 0;
    ImportedWorkbook m_result;
    std::thread m_thread;
};

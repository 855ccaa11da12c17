/*
 * Runs an import whose closing callback waits on a shared handover until told what to do.
 * WorkAhead and Take each store work there and wake it; the destructor sets dropped instead. The
 * callback holds the handover itself, as the import may outlive this object once taken.
 */
#include "workbook/EarlyWorkbookImport.h"

#include <utility>

EarlyWorkbookImport::EarlyWorkbookImport(const QString& path)
    : m_path(path), m_handover(std::make_shared<Handover>()) {
    m_import = std::make_unique<WorkbookImportThread>(
        path, [handover = m_handover](const WorkbookImportThread* import,
                                      const ImportedWorkbook& workbook) {
            std::unique_lock lock(handover->mutex);
            handover->given.wait(
                lock, [&] { return handover->ahead || handover->done || handover->dropped; });
            if (handover->ahead && !handover->dropped) {
                const WorkbookImportThread::Done ahead = handover->ahead;
                // Unlocked, so that Take can store done without waiting for this work to end.
                lock.unlock();
                ahead(import, workbook);
                lock.lock();
                handover->given.wait(lock, [&] { return handover->done || handover->dropped; });
            }
            if (handover->dropped) {
                return;
            }
            const WorkbookImportThread::Done done = handover->done;
            lock.unlock();
            done(import, workbook);
        });
}

EarlyWorkbookImport::~EarlyWorkbookImport() {
    // Once taken, the import is its new owner's and dropped stays false, so done still runs.
    if (!m_import) {
        return;
    }
    {
        const std::lock_guard lock(m_handover->mutex);
        m_handover->dropped = true;
    }
    m_handover->given.notify_one();
    // Joins the thread, which would wait forever had dropped not been set first.
    m_import.reset();
}

void EarlyWorkbookImport::WorkAhead(WorkbookImportThread::Done ahead) {
    {
        const std::lock_guard lock(m_handover->mutex);
        m_handover->ahead = std::move(ahead);
    }
    m_handover->given.notify_one();
}

std::unique_ptr<WorkbookImportThread> EarlyWorkbookImport::Take(WorkbookImportThread::Done done) {
    if (!m_import) {
        return nullptr;
    }
    {
        const std::lock_guard lock(m_handover->mutex);
        m_handover->done = std::move(done);
    }
    m_handover->given.notify_one();
    return std::move(m_import);
}

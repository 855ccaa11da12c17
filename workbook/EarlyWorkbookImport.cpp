#include "workbook/EarlyWorkbookImport.h"

#include <utility>

EarlyWorkbookImport::EarlyWorkbookImport(const QString& path)
    : m_path(path), m_handover(std::make_shared<Handover>()) {
    m_import = std::make_unique<WorkbookImportThread>(
        path, [handover = m_handover](const WorkbookImportThread* import,
                                      const ImportedWorkbook& workbook) {
            std::unique_lock lock(handover->mutex);
            handover->given.wait(lock, [&] { return handover->done || handover->dropped; });
            if (handover->dropped) {
                return;
            }
            const WorkbookImportThread::Done done = handover->done;
            lock.unlock();
            done(import, workbook);
        });
}

EarlyWorkbookImport::~EarlyWorkbookImport() {
    if (!m_import) {
        return;
    }
    {
        const std::lock_guard lock(m_handover->mutex);
        m_handover->dropped = true;
    }
    m_handover->given.notify_one();
    m_import.reset();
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

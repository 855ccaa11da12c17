/*
 * Imports a workbook on its own thread: the result is stored before done sees it, and Result joins
 * before moving it out.
 */
#include "workbook/WorkbookImportThread.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

WorkbookImportThread::WorkbookImportThread(const QString& path, Done done)
    : m_size(std::uint64_t(std::max<qint64>(QFileInfo(path).size(), 1))),
      m_thread([this, path, done = std::move(done)] {
          m_result = ImportWorkbook(path, &m_watch, false);
          done(this, m_result);
      }) {}

WorkbookImportThread::~WorkbookImportThread() {
    Stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

double WorkbookImportThread::ShareRead() const {
    return std::min(0.99, double(m_watch.bytesRead) / double(m_size));
}

ImportedWorkbook WorkbookImportThread::Result() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return std::move(m_result);
}

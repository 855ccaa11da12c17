/*
 * Gives callers asking for the same folder one shared watch, holding it weakly here so that it
 * ends with its last holder.
 */
#include "recording/CTakeFolderWatches.h"

#include "recording/CTakeFolderWatch.h"

#include <QDir>
#include <QFileInfo>

std::shared_ptr<CTakeFolderWatch> CTakeFolderWatches::For(const QString& folder) {
    DropUnheld();
    // Different spellings, such as /a/b/ and /a/./b, give one key, without the trailing separator
    // the watch forbids.
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    std::weak_ptr<CTakeFolderWatch>& slot = m_watches[key];
    std::shared_ptr<CTakeFolderWatch> watch = slot.lock();
    if (!watch) {
        watch = std::make_shared<CTakeFolderWatch>(key);
        slot = watch;
    }
    return watch;
}

void CTakeFolderWatches::DropUnheld() {
    m_watches.removeIf([](const auto& entry) { return entry.value().expired(); });
}

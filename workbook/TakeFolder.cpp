#include "workbook/TakeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QLatin1StringView kNoExtensionSuffix("_takes");

// A stem of full stops only would name the workbook's own folder or the one above it.
bool IsDotsOnly(QStringView text) {
    for (const QChar c : text) {
        if (c != u'.') {
            return false;
        }
    }
    return true;
}

// True when path (less one trailing "/" or "\") names an existing directory.
bool FolderExists(const QString& path) {
    QString folder = path;
    if (folder.endsWith('/') || folder.endsWith('\\')) {
        folder.chop(1);
    }
    return QFileInfo(folder).isDir();
}

} // namespace

QString TakeFolderOf(const QString& workbookPath) {
    const qsizetype nameStart = workbookPath.lastIndexOf(u'/') + 1;
    const qsizetype dot = workbookPath.lastIndexOf(u'.');
    if (dot > nameStart) {
        const QStringView stem = QStringView(workbookPath).mid(nameStart, dot - nameStart);
        if (!IsDotsOnly(stem)) {
            return workbookPath.left(dot);
        }
    }
    return workbookPath + kNoExtensionSuffix;
}

void MakeFolderIfMissing(const QString& folder) {
    if (!FolderExists(folder)) {
        QDir().mkdir(folder);
    }
}

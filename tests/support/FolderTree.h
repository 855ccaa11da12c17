#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <ostream>

// Everything below a folder, hidden entries included, by relative path: a file's bytes,
// "folder" for a folder, "link to TARGET" for a symbolic link (never followed), "special file"
// for a FIFO, a socket or a device, which is never opened.
using FolderTree = std::map<QString, QByteArray>;

inline FolderTree ReadFolderTree(const QString& root) {
    FolderTree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString path = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            tree[path] = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            tree[path] = "folder";
        } else if (!info.isFile()) {
            tree[path] = "special file";
        } else {
            QFile file(info.filePath());
            tree[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable";
        }
    }
    return tree;
}

// Paths print as text in failure reports.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

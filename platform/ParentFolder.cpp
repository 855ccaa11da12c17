/*
 * Splits a path at its last slash and opens the folder part.
 */
#include "platform/ParentFolder.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>

int OpenParentFolder(const QString& path, QByteArray* name) {
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    // "a.wav" opens ".", and "/a.wav" opens "/", not an empty name.
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : encoded.left(std::max<qsizetype>(slash, 1));
    *name = encoded.mid(slash + 1);
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

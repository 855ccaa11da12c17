#pragma once

#include <QByteArray>
#include <QString>

// Opens the folder that holds path (read-only, O_DIRECTORY), so that a file is made, locked or
// renamed in it by a name relative to that descriptor and no later change of the folder's path
// moves it elsewhere; name gets path's last component. Returns the descriptor, or -1 with errno.
int OpenParentFolder(const QString& path, QByteArray* name);

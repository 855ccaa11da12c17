#pragma once

// What the import tests share: a clean sheet table and recording state between tests, and
// fixture workbooks copied where their take folders may be made.

#include <QFile>
#include <QTemporaryDir>

// A copy of the fixture workbook named name in root.
inline QString CopyFixture(const QTemporaryDir& root, const QString& fixture, const QString& name) {
    const QString copy = root.filePath(name);
    QFile::copy(QString(SONIMER_SOURCE_DIR "/tests/fixtures/") + fixture, copy);
    return copy;
}

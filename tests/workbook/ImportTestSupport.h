#pragma once

// What the import tests share: fixture workbooks copied where their take folders may be made.

#include "tests/support/FixturePath.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A copy of the fixture workbook named name in root.
inline QString CopyFixture(const QTemporaryDir& root, const QString& fixture, const QString& name) {
    const QString copy = root.filePath(name);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(FixturePath(fixture.toStdString())), copy))
        << fixture.toStdString();
    return copy;
}

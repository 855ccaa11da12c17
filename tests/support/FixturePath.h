#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

// The path of a workbook fixture in tests/fixtures/.
inline std::string FixturePath(const std::string& name) {
    return std::string(SONIMER_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// A copy of the fixture workbook named fixture in root, under name, where its take folder may
// be made; an empty path, and a test failure, when it cannot be copied.
inline QString CopyFixture(const QTemporaryDir& root, const QString& fixture, const QString& name) {
    const QString copy = root.filePath(name);
    const bool copied =
        QFile::copy(QString::fromStdString(FixturePath(fixture.toStdString())), copy);
    EXPECT_TRUE(copied) << fixture.toStdString();
    return copied ? copy : QString();
}

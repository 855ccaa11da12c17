#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

// A take's file is completed on the capture thread shortly after its stop, once the sound
// up to the stop has arrived; its name stays locked until then. Waits (handling events)
// until the lock is gone and the header's sizes agree with the file, then returns its
// bytes as they stand.
inline QByteArray AwaitCompleteTake(const QString& path, int timeoutMs = 5000) {
    const QFileInfo info(path);
    const QString lock = info.dir().filePath(".recording/" + info.fileName());
    QByteArray bytes;
    (void)QTest::qWaitFor(
        [&] {
            if (QFileInfo::exists(lock)) {
                return false;
            }
            QFile file(path);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return bytes.size() >= 46 &&
                   qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8) &&
                   qFromLittleEndian<quint32>(bytes.constData() + 42) == quint32(bytes.size() - 46);
        },
        timeoutMs);
    return bytes;
}

// A take file as the recorder completes it: the 46-byte header of a mono 16-bit 44100 Hz
// file whose two sizes match the file, holding at least minBytes of sound.
inline void ExpectCompleteTakeBytes(const QByteArray& bytes, qsizetype minBytes,
                                    const QString& path) {
    ASSERT_GE(bytes.size(), 46) << path.toStdString();
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(u32(4), quint32(bytes.size() - 8)) << path.toStdString();
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 18u);
    EXPECT_EQ(u16(20), 1); // PCM
    EXPECT_EQ(u16(22), 1); // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u16(36), 0);
    EXPECT_EQ(bytes.mid(38, 4), "data");
    EXPECT_EQ(u32(42), quint32(bytes.size() - 46)) << path.toStdString();
    EXPECT_GE(bytes.size() - 46, minBytes) << path.toStdString();
}

// Waits for the take at path to be completed and checks it (one captured buffer of sound
// unless told otherwise).
inline void ExpectCompleteTake(const QString& path, qsizetype minBytes = 2000) {
    ExpectCompleteTakeBytes(AwaitCompleteTake(path), minBytes, path);
}

#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/SyntheticTakes.h"
#include "wave/CWaveFile.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

// A take written by the program's own WAV writer.
inline void WriteTakeFile(const QString& path, const synthetic::Samples& samples) {
    CWaveFormat format;
    CWaveFile file(path, format.GetFormat());
    ASSERT_TRUE(file.IsOK()) << path.toStdString();
    CBuffer buffer(const_cast<std::int16_t*>(samples.data()), DWORD(samples.size() * 2));
    ASSERT_TRUE(file.Write(buffer));
    ASSERT_TRUE(file.Close());
}

// Changes the file's bytes behind the back of anything that knows it by its size and
// modification time: both are as they were afterwards.
inline void OverwriteKeepingSizeAndTime(const QString& path, const QByteArray& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(qint64(before.st_size), bytes.size());
    WriteFile(path, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

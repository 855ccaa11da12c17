#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/FileBytes.h"

// A text list under root whose first row names its columns: 文本 / 编号 above the prompts of
// utt_0001 to utt_0003. Returns its path.
inline QString WriteHeaderRowWorkbook(const QTemporaryDir& root, const QString& name) {
    const QString path = root.filePath(name);
    WriteFile(path, "文本,编号\n句子一,utt_0001\n句子二,utt_0002\n句子三,utt_0003\n");
    return path;
}

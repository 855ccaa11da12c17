// The take folder of a workbook path.
#include "workbook/TakeFolder.h"

#include <gtest/gtest.h>

namespace {

struct TakeFolderCase {
    const char* path;
    const char* folder;
};

class TakeFolderTest : public ::testing::TestWithParam<TakeFolderCase> {};

TEST_P(TakeFolderTest, LiesBesideTheWorkbook) {
    EXPECT_EQ(TakeFolderOf(QString::fromUtf8(GetParam().path)).toStdString(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TakeFolderTest,
    ::testing::Values(
        // The extension of the file name goes.
        TakeFolderCase{"/data/prompts/day1.xls", "/data/prompts/day1"},
        TakeFolderCase{"/data/prompts.xls", "/data/prompts"},
        TakeFolderCase{"/data/day1.XLS", "/data/day1"},
        TakeFolderCase{"/data/archive.2024.xls", "/data/archive.2024"},
        TakeFolderCase{"/data/提示词.xls", "/data/提示词"},
        TakeFolderCase{"/data/day1.", "/data/day1"},
        // A full stop in a folder name is not an extension.
        TakeFolderCase{"/data/sets.old/list", "/data/sets.old/list_takes"},
        TakeFolderCase{"/data/sets.old/list.xls", "/data/sets.old/list"},
        // Without an extension the folder is named after the whole file name.
        TakeFolderCase{"/data/prompts/day1", "/data/prompts/day1_takes"},
        TakeFolderCase{"/list", "/list_takes"},
        // A leading full stop begins a hidden file's name; it is no extension.
        TakeFolderCase{"/data/.prompts", "/data/.prompts_takes"},
        TakeFolderCase{"/data/.prompts.xls", "/data/.prompts"},
        // Names of full stops only would give the workbook's own folder or the one above.
        TakeFolderCase{"/data/..xls", "/data/..xls_takes"},
        TakeFolderCase{"/data/...", "/data/..._takes"},
        TakeFolderCase{"/data/...xls", "/data/...xls_takes"}));

} // namespace

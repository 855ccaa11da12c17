#pragma once

#include <QString>

// The folder that receives the takes of a workbook: the workbook's path less the extension
// of its file name (/data/prompts/day1.xls gives /data/prompts/day1). Only a full stop in the
// file name itself counts, and not one that begins it; a file name without an extension gives
// the path followed by "_takes". The folder is never empty and always lies beside the
// workbook, never above it.
QString TakeFolderOf(const QString& workbookPath);

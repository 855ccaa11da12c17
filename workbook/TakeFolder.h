#pragma once

#include <QString>

// The folder that receives the takes of a workbook: the workbook's path less the extension
// of its file name (/data/prompts/day1.xls gives /data/prompts/day1). Only a full stop in the
// file name itself counts, and not one that begins it; a file name without an extension gives
// the path followed by "_takes". The folder is never empty and always lies beside the
// workbook, never above it.
QString TakeFolderOf(const QString& workbookPath);

// Makes folder (one level: its parent must exist) unless folder, less one trailing "/" or "\",
// names an existing directory. A failure is not reported: it shows when a take cannot be
// written into the folder.
void MakeFolderIfMissing(const QString& folder);

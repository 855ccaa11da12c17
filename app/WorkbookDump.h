#pragma once

// `sonimer --dump FILE`: the workbook as the prompt lists show it, as UTF-8 text.
int RunWorkbookDump(int argc, char** argv);

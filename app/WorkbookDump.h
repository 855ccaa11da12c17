#pragma once

class CCommandLine;

// `sonimer --dump WORKBOOK`: the workbook as the prompt lists show it, as UTF-8 text.
int RunWorkbookDump(const CCommandLine& commandLine);

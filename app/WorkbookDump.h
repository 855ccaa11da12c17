#pragma once

class CCommandLine;
struct NumberFormat;

// `sonimer --dump WORKBOOK`: the workbook as the prompt lists show it, as UTF-8 text, real
// numbers written as numbers says.
int RunWorkbookDump(const CCommandLine& commandLine, const NumberFormat& numbers);

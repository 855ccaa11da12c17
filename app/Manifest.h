#pragma once

class CCommandLine;
struct NumberFormat;

// `sonimer --manifest WORKBOOK`: the takes of the workbook's sheets with their prompts, in
// the format a speech or TTS toolkit reads, no display needed. Real numbers in cells are
// written as numbers says, as the prompt lists write them.
int RunManifest(const CCommandLine& commandLine, const NumberFormat& numbers);

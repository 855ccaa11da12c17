#pragma once

class CCommandLine;

// `sonimer --manifest WORKBOOK`: the takes of the workbook's sheets with their prompts, in
// the format a speech or TTS toolkit reads, no display needed.
int RunManifest(const CCommandLine& commandLine);

#pragma once

class CCommandLine;

// `sonimer --check PATH...`: the verdict on every take in the given WAV files and take
// folders, one line each, no display needed.
int RunTakeCheck(const CCommandLine& commandLine);

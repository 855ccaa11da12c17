#pragma once

class CCommandLine;

// `sonimer --record NAME [--seconds S] [--input SOURCE] [--speaker ID]`: one take of the default
// input, or of the source named SOURCE, no display needed; with a speaker it goes to that
// speaker's folder inside NAME's folder.
// argc and argv make the application object, which does not need a display either.
int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine);

#pragma once

class CCommandLine;

// `sonimer --record NAME [--seconds S] [--input SOURCE]`: one take of the default input, or of
// the source named SOURCE, no display needed.
// argc and argv make the application object, which does not need a display either.
int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine);

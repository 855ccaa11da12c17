#pragma once

class CCommandLine;

// `sonimer --record NAME [--seconds S]`: one take of the default input, no display needed.
// argc and argv make the application object, which does not need a display either.
int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine);

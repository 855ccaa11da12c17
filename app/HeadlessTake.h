#pragma once

// `sonimer --record NAME [--seconds S]`: one take of the default input, no display needed.
int RunHeadlessTake(int argc, char** argv);

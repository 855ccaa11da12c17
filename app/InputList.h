#pragma once

#include <QString>

#include <string>

// `sonimer --list-inputs`: the sound server's sources, the default first, one a line: the
// name, a tab and the description. 0, or 1 when they cannot be listed (and why is printed).
int RunListInputs();
// Whether the server has a source named name, for `--record --input`: 0 with *source set to
// it; otherwise prints why and returns the exit status, 2 when the server has no source of
// that name, 1 when its sources cannot be listed.
int FindInputSource(const QString& name, std::string* source);

#pragma once

#include <string_view>

// What a command-line mode writes to standard output, every write checked: one that fails or
// stops short, and the final flush, which is where a full device fails an output smaller than
// the stream's buffer. The first failure is kept and told once, with its reason, by Finish.
class CStandardOutput {
public:
    // Writes text; false once anything written to standard output has failed.
    bool Write(std::string_view text);
    // Flushes standard output: status when everything written went out, else 1 once the
    // failure is told on standard error.
    int Finish(int status);
    // Closes standard output as the program ends, where the last of the file system's
    // failures is told: status, or 1 once the failure is told.
    static int Close(int status);

private:
    bool Fail(int error);

    int m_nError = 0;
};

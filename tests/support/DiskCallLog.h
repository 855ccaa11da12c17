#pragma once

#include "platform/DiskCalls.h"

#include <QString>

#include <sys/types.h>
#include <vector>

// The chunk files' disk calls of this test program (see platform/DiskCalls.h), logged in
// order while a DiskCallLog lives, with failures a test scripts for them. Linking this file
// gives those calls their test definitions; they make the system calls as the program's do.
enum class DiskCall { Write, SyncFile, SyncFolder };

struct LoggedDiskCall {
    DiskCall call;
    ino_t target; // the inode of the file or folder
    off_t offset; // of a write
    size_t size;  // of a write
};

// One at a time; its end stops the log and clears the script.
class DiskCallLog {
public:
    DiskCallLog();
    DiskCallLog(const DiskCallLog&) = delete;
    DiskCallLog& operator=(const DiskCallLog&) = delete;
    ~DiskCallLog();

    // The calls so far on the file or folder at path (by its inode, so a file renamed since
    // it was written is found under its new name).
    std::vector<LoggedDiskCall> CallsOn(const QString& path) const;
    // The call of that kind after skip further ones fails with error (errno), times in a row.
    void Fail(DiskCall call, int error, int skip, int times = 1);
};

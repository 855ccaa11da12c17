#pragma once

#include <cstddef>
#include <sys/types.h>

// The calls through which a chunk file puts its bytes on the disk: the write, the data sync
// that makes the file's bytes and size survive a power cut, and the sync of a folder whose
// names changed. Each returns and sets errno as the system call does. The program's
// definitions (DiskCalls.cpp) are weak and make the system calls; a test program that links
// tests/support/DiskCallLog.cpp gets its definitions instead, which log the calls in order
// and fail those a test scripts to fail.
ssize_t WriteToDisk(int fd, const void* data, size_t size, off_t offset);
int SyncFileToDisk(int fd);
int SyncFolderToDisk(int folder);

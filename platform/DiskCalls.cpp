#include "platform/DiskCalls.h"

#include <unistd.h>

// Weak, so that a test program's logged calls take their place when it links them.
__attribute__((weak)) ssize_t WriteToDisk(int fd, const void* data, size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}

__attribute__((weak)) int SyncFileToDisk(int fd) {
    return ::fdatasync(fd);
}

__attribute__((weak)) int SyncFolderToDisk(int folder) {
    return ::fsync(folder);
}

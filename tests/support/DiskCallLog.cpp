/*
 * Stands in for the three disk calls, passing each to the system unless a scripted failure claims
 * it. All three go through LogAndFail, which records the call and decides its fate under one lock,
 * so calls from several threads get a single order. The log and the script are globals that a
 * DiskCallLog resets at both ends of its life.
 */
#include "tests/support/DiskCallLog.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ScriptedFailure {
    DiskCall call = DiskCall::Write;
    int error = 0;
    int skip = 0;
    int times = 0;
};

std::atomic<bool> g_bLogging{false};
std::mutex g_lock;
std::vector<LoggedDiskCall> g_calls;
ScriptedFailure g_failure;

// 0 when fstat fails, so such a call is still logged.
ino_t InodeOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

// Logs the call; true when it is to fail, errno then set to the scripted error.
bool LogAndFail(DiskCall call, int fd, off_t offset, size_t size) {
    if (!g_bLogging) {
        return false;
    }
    const ino_t target = InodeOf(fd);
    std::lock_guard lock(g_lock);
    // Logged before the outcome is known, so failed calls are in the log too.
    g_calls.push_back({call, target, offset, size});
    if (g_failure.times <= 0 || g_failure.call != call) {
        return false;
    }
    // With skip 2 and times 1, two calls of the kind pass, the third fails and the fourth passes.
    if (g_failure.skip > 0) {
        --g_failure.skip;
        return false;
    }
    --g_failure.times;
    errno = g_failure.error;
    return true;
}

} // namespace

ssize_t WriteToDisk(int fd, const void* data, size_t size, off_t offset) {
    return LogAndFail(DiskCall::Write, fd, offset, size) ? -1 : ::pwrite(fd, data, size, offset);
}

int SyncFileToDisk(int fd) {
    return LogAndFail(DiskCall::SyncFile, fd, 0, 0) ? -1 : ::fdatasync(fd);
}

int SyncFolderToDisk(int folder) {
    return LogAndFail(DiskCall::SyncFolder, folder, 0, 0) ? -1 : ::fsync(folder);
}

DiskCallLog::DiskCallLog() {
    std::lock_guard lock(g_lock);
    g_calls.clear();
    g_failure = {};
    g_bLogging = true;
}

DiskCallLog::~DiskCallLog() {
    g_bLogging = false;
    std::lock_guard lock(g_lock);
    g_calls.clear();
    g_failure = {};
}

std::vector<LoggedDiskCall> DiskCallLog::CallsOn(const QString& path) const {
    struct stat status {};
    // A path that no longer exists gives an empty list, just like a file without calls.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    std::lock_guard lock(g_lock);
    std::vector<LoggedDiskCall> calls;
    std::copy_if(g_calls.begin(), g_calls.end(), std::back_inserter(calls),
                 [&](const LoggedDiskCall& call) { return call.target == status.st_ino; });
    return calls;
}

void DiskCallLog::Fail(DiskCall call, int error, int skip, int times) {
    std::lock_guard lock(g_lock);
    // Replaces any earlier script whole; skip counts from here, not from the log's start.
    g_failure = {call, error, skip, times};
}

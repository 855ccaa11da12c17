/*
 * Keeps the first failure of standard output: later writes are then refused, and Finish tells the
 * reason and returns 1 in place of the caller's status.
 */
#include "app/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Report(int error) {
    std::fprintf(stderr, "sonimer: cannot write to standard output: %s\n", std::strerror(error));
}

} // namespace

bool CStandardOutput::Write(std::string_view text) {
    if (m_nError != 0) {
        return false;
    }
    // Cleared so that a stale value is not reported as the reason; EIO stands in when the failed
    // call sets none.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        return Fail(errno != 0 ? errno : EIO);
    }
    return true;
}

int CStandardOutput::Finish(int status) {
    errno = 0;
    if (m_nError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        Fail(errno != 0 ? errno : EIO);
    }
    if (m_nError != 0) {
        Report(m_nError);
        return 1;
    }
    return status;
}

int CStandardOutput::Close(int status) {
    errno = 0;
    // Read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 && !failed) {
        Report(errno != 0 ? errno : EIO);
        return 1;
    }
    return failed ? 1 : status;
}

bool CStandardOutput::Fail(int error) {
    m_nError = error;
    return false;
}

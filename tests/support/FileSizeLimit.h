#pragma once

#include <sys/resource.h>

#include <csignal>

// Files of this process may not grow past a number of bytes while it lives; SIGXFSZ is ignored
// meanwhile, so a write past the limit fails as on a full disk instead of killing the process.
// Lift (or the end of its scope) puts the limit and the signal's handling back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_bSet = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_bSet = m_bSet && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { Lift(); }

    // Whether the limit holds.
    bool IsSet() const { return m_bSet; }

    void Lift() {
        if (!m_bLifted) {
            setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_previousHandler);
            m_bLifted = true;
        }
    }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_bSet = false;
    bool m_bLifted = false;
};

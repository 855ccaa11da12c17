#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ChildRun {
    int status = -1;         // the exit status, -1 when the child did not exit normally
    long peakKilobytes = -1; // the child's peak resident memory (VmHWM)
};

// The peak resident memory of process pid, from /proc.
inline long PeakKilobytesOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    long kilobytes = -1;
    if (FILE* status = std::fopen(path.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kilobytes = std::atol(line + 6);
            }
        }
        std::fclose(status);
    }
    return kilobytes;
}

// Runs program with arguments, its output going to /dev/null, and waits for it: its exit status
// and the most memory it held, read from /proc just as it exits (the kernel's own figure for a
// waited child also counts the memory of this process, which the child began as a copy of).
// started(pid) runs on a thread of its own once the program runs, e.g. to end it later;
// inChild runs in the child just before the program starts (only calls safe after a fork). An
// AddressSanitizer build is told to give freed memory back at once, so that the figure is the
// program's own.
inline ChildRun RunForPeakMemory(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::function<void(pid_t)>& started = {},
                                 const std::function<void()>& inChild = {}) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0",
                                            "LC_ALL=C.UTF-8", "QT_QPA_PLATFORM=offscreen"};
    for (char** at = environ; *at != nullptr; ++at) {
        const std::string entry = *at;
        if (!entry.starts_with("ASAN_OPTIONS=") && !entry.starts_with("LC_ALL=") &&
            !entry.starts_with("QT_QPA_PLATFORM=")) {
            environment.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/null", O_WRONLY), 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        if (inChild) {
            inChild();
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    // The first stop is at the exec; from there on the exit stops the program once more.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        return run;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    // This thread goes on answering the program's stops meanwhile.
    std::thread watcher;
    if (started) {
        watcher = std::thread(started, pid);
    }
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.peakKilobytes = PeakKilobytesOf(pid);
            signal = 0;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(signal)));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (watcher.joinable()) {
        watcher.join();
    }
    return run;
}

// The processor time that process pid has used so far, in clock ticks.
inline long CpuTicksOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    long user = 0;
    long system = 0;
    if (FILE* stat = std::fopen(path.c_str(), "r")) {
        // After the command in parentheses: fields 3 to 13, then utime and stime.
        std::fscanf(stat, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
                    &system);
        std::fclose(stat);
    }
    return user + system;
}

// Waits until process pid has used no processor time for a second, at most a few minutes.
inline void WaitUntilIdle(pid_t pid) {
    long before = -1;
    for (int second = 0; second < 300; ++second) {
        const long now = CpuTicksOf(pid);
        if (now == before) {
            return;
        }
        before = now;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

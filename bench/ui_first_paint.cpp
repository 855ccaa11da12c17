// From process start to the first painted main dialog: each iteration starts this program
// anew as a child that runs the application's start-up and reports on a pipe once the
// dialog has been painted. The baseline child shows an empty widget in a bare application,
// so the ratio is the cost of the dialog over what any Qt window costs on this machine.

#include "app/CRecordApp.h"
#include "bench/BenchMain.h"
#include "ui/CRecordDlg.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string g_self;
double g_baselineSeconds = 0;

// Reports on the pipe and ends the process once a widget of the kind watched is painted.
class FirstPaintReporter : public QObject {
public:
    FirstPaintReporter(int fd, const char* className) : m_fd(fd), m_className(className) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->inherits(m_className)) {
            // After this paint and the rest of the window's have been done.
            QTimer::singleShot(0, [fd = m_fd] {
                [[maybe_unused]] const ssize_t written = write(fd, "p", 1);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    int m_fd;
    const char* m_className;
};

int RunChild(const std::string& mode, int fd, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (mode == "dialog") {
        CRecordApp app(argc, argv);
        FirstPaintReporter reporter(fd, "CRecordDlg");
        app.installEventFilter(&reporter);
        return app.InitInstance(QString(), {}, nullptr);
    }
    QApplication app(argc, argv);
    FirstPaintReporter reporter(fd, "QWidget");
    app.installEventFilter(&reporter);
    QWidget window;
    window.resize(1005, 730);
    window.show();
    return app.exec();
}

// Seconds from the spawn of a child in mode to its report of the first paint.
double TimeChild(const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const std::string fd = std::to_string(fds[1]);
    char* const args[] = {g_self.data(), const_cast<char*>("--child"), const_cast<char*>(mode),
                          const_cast<char*>(fd.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, args, environ) != 0) {
        return -1;
    }
    close(fds[1]);
    char byte = 0;
    const bool painted = read(fds[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return painted ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_StartToFirstPaint(benchmark::State& state, const char* mode) {
    double total = 0;
    for (auto _ : state) {
        const double seconds = TimeChild(mode);
        if (seconds < 0) {
            state.SkipWithError("the child did not paint");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / state.iterations();
    if (std::string(mode) == "bare") {
        g_baselineSeconds = mean;
    } else if (g_baselineSeconds > 0) {
        state.counters["x_bare_window"] = mean / g_baselineSeconds;
    }
}
BENCHMARK_CAPTURE(BM_StartToFirstPaint, bare_window, "bare")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToFirstPaint, main_dialog, "dialog")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        int childArgc = 1;
        return RunChild(argv[2], std::atoi(argv[3]), childArgc, argv);
    }
    g_self = "/proc/self/exe";
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        g_self.assign(path, length);
    }
    return RunBenchmarks(argc, argv);
}

#pragma once

// What the recording benchmarks count of a process while it runs (CPU time, context switches)
// and the parecord they measure the program against, per source of tools/pulse-server.sh.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// The sources of tools/pulse-server.sh: a low-latency one, a monitor of a sink with a steady
// stream and nothing keeping it short, an idle null sink's monitor, blocks rendered ahead and
// live sound in bursts.
inline constexpr const char* kSources[] = {"sine.monitor", "plain.monitor", "null.monitor",
                                           "blocks", "bursty"};

// How long each recording runs: SONIMER_BENCH_SECONDS, 60 by default.
inline double BenchSeconds() {
    const char* value = std::getenv("SONIMER_BENCH_SECONDS");
    return value ? std::atof(value) : 60.0;
}

// Starts a program, its standard output dropped.
inline pid_t Spawn(const std::vector<QByteArray>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const QByteArray& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.constData()));
        }
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// parecord recording source into file in 23 ms fragments, the program's own fragment size.
inline pid_t SpawnParecord(const char* source, const QString& file) {
    return Spawn({"parecord", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                  "--latency-msec=23", QByteArray("--device=") + source, file.toLocal8Bit()});
}

// The CPU time a running process has used so far (user + system), from /proc.
inline double CpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The fields after the command's name, which ends at the last ')': utime is the 12th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The context switches a running process's threads have made so far, voluntary or not.
inline double ContextSwitches(pid_t pid) {
    double switches = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:")) {
                switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
        }
    }
    return switches;
}

// The CPU time and context switches that the program and its peer have used since this was
// made, both read at the same moments.
class PairCounts {
public:
    struct Counts {
        double ourCpu;
        double peerCpu;
        double ourSwitches;
        double peerSwitches;
    };

    PairCounts(pid_t ours, pid_t peer) : m_ours(ours), m_peer(peer), m_start(Now()) {}

    Counts SinceStart() const {
        const Counts now = Now();
        return {now.ourCpu - m_start.ourCpu, now.peerCpu - m_start.peerCpu,
                now.ourSwitches - m_start.ourSwitches, now.peerSwitches - m_start.peerSwitches};
    }

private:
    Counts Now() const {
        return {CpuSeconds(m_ours), CpuSeconds(m_peer), ContextSwitches(m_ours),
                ContextSwitches(m_peer)};
    }

    pid_t m_ours;
    pid_t m_peer;
    Counts m_start;
};

#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ProcessResult {
    bool finished; // within the time allowed
    int status;    // -1 when the program did not exit normally
    QString out;
    QString err;
};

// Runs the program in dir with no display at all, as on a server or in a build.
inline ProcessResult RunWithoutDisplay(const QStringList& args,
                                       const QString& dir = QDir::currentPath(),
                                       const QString& program = SONIMER_EXECUTABLE,
                                       int timeoutMs = 30000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(display);
    }
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir);
    process.start(program, args);
    const bool finished = process.waitForFinished(timeoutMs);
    return {finished, process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

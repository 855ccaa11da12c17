/*
 * Checks how the program reports to its user and how it ends. The message test runs inside this
 * process and lets the event loop open and close the box. The other two start the built program as
 * a child and judge it from outside, by its exit code, its error output and its entry under /proc.
 * Each child gets an environment set here, so the tests need no real display.
 */
#include "app/CRecordApp.h"
#include "ui/CMessageBoxes.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// A message from a worker thread is handed to the user-interface thread: the worker goes
// on at once and the box appears once the user-interface thread gets to it.
TEST(RecordApp, AMessageFromAWorkerThreadShowsAsABoxOnTheUserInterfaceThread) {
    CMessageBoxes messages;
    std::thread worker([&messages] { messages.Show("Unable to write to file"); });
    worker.join();
    // No events have been processed since the worker posted its message, so no box can be up yet.
    // A Show that waited for this thread would hang the join above.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QString caption, text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    // The clicks must come from a timer, since the box appears only while the wait below runs the
    // event loop.
    closer.start(10);
    QTRY_COMPARE(text, QString("Unable to write to file"));
    EXPECT_EQ(caption, "Sonimer Sample");
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
}

// True once the process has a handler of its own for signal.
bool CatchesSignal(qint64 pid, int signal) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            // The mask is hexadecimal after the seven characters of the label, with signal n at
            // bit n - 1: SIGTERM, 15, is bit 14, or 0x4000.
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

TEST(RecordApp, ATerminationSignalClosesTheWindowAndEndsTheProgramNormally) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess sonimer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        sonimer.setProcessEnvironment(environment);
        sonimer.start(SONIMER_EXECUTABLE, {});
        ASSERT_TRUE(sonimer.waitForStarted());
        // Before the handler is in place the signal's default action would kill the child, and
        // exitStatus would not be NormalExit.
        QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(sonimer.processId(), signal), 20000);
        ::kill(sonimer.processId(), signal);
        ASSERT_TRUE(sonimer.waitForFinished(20000)) << signal;
        EXPECT_EQ(sonimer.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(sonimer.exitCode(), 0) << signal;
    }
}

TEST(RecordApp, BadStartsEndWithAClearMessage) {
    struct Case {
        QStringList arguments;
        bool display;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, true, 2, "sonimer: unknown option --frobnicate"},
        {{"a.xls", "b.xls"}, true, 2, "sonimer: give at most one workbook"},
        {{}, false, 1, "sonimer: no display"},
    };
    for (const Case& c : cases) {
        QProcess sonimer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Clearing all three variables keeps the tester's own desktop from supplying a display;
        // only the cases that want one get the offscreen platform.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        if (c.display) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        }
        sonimer.setProcessEnvironment(environment);
        sonimer.start(SONIMER_EXECUTABLE, c.arguments);
        ASSERT_TRUE(sonimer.waitForFinished(20000));
        EXPECT_EQ(sonimer.exitCode(), c.exitCode) << c.message;
        EXPECT_TRUE(QString::fromUtf8(sonimer.readAllStandardError()).contains(c.message))
            << c.message;
    }
}

} // namespace

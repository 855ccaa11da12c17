#pragma once

#include "tests/display/DisplayTools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>

// The real program, started as a user starts it, in a window on the X display, with its
// settings in a folder of the test's own. Keys, clicks and screenshots go through the display
// server, so they meet the window manager, real popups and the focus as a user's do.
class ProgramOnDisplay {
public:
    // The main window's title.
    static inline const QString kMainTitle = QStringLiteral("Qirun录音");

    // settingsHome holds the program's settings (XDG_CONFIG_HOME); it works in folder.
    ProgramOnDisplay(const QString& settingsHome, const QString& folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", settingsHome);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_settingsFile =
            settingsHome + "/Local AppWizard-Generated Applications/Sonimer Sample.conf";
    }
    ~ProgramOnDisplay() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    ProgramOnDisplay(const ProgramOnDisplay&) = delete;
    ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;

    // Starts `sonimer ARGUMENTS` and waits until its main window is shown and has the focus;
    // false when it did not come.
    bool Start(const QStringList& arguments = {}) {
        m_process.start(SONIMER_EXECUTABLE, arguments);
        if (!m_process.waitForStarted()) {
            return false;
        }
        m_window = AwaitWindow(kMainTitle);
        return !m_window.isEmpty() && Activate(m_window);
    }

    // Waits for a visible window of the program titled title; its id, or empty after
    // timeoutMs.
    QString AwaitWindow(const QString& title, int timeoutMs = 30000) const {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& window : WindowsOf(Pid())) {
                    if (Xdotool({"getwindowname", window}) == title) {
                        found = window;
                    }
                }
                return !found.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    // Waits for a visible window of the program that was not there in before (a popup menu,
    // which has no title); its id, or empty after timeoutMs.
    QString AwaitNewWindow(const QStringList& before, int timeoutMs = 10000) const {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& window : WindowsOf(Pid())) {
                    if (!before.contains(window)) {
                        found = window;
                    }
                }
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

    // Waits until the window manager has made the window the active one, with the focus.
    static bool Activate(const QString& window) {
        Xdotool({"windowactivate", "--sync", window});
        return QTest::qWaitFor([&] { return Xdotool({"getactivewindow"}) == window; }, 10000);
    }

    // Waits until the window is gone (closed or the program ended).
    bool AwaitWindowGone(const QString& window, int timeoutMs = 10000) const {
        return QTest::qWaitFor([&] { return !WindowsOf(Pid()).contains(window); }, timeoutMs);
    }

    // Waits for the program to end; its exit status, or -1 when it did not end normally.
    int AwaitEnd(int timeoutMs = 30000) {
        if (!m_process.waitForFinished(timeoutMs) ||
            m_process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_process.exitCode();
    }

    // What the program wrote to standard error so far.
    QByteArray Errors() { return m_errors += m_process.readAllStandardError(); }

    // A point of the main window, in its own pixels (the dialog's layout), on the screen.
    QPoint OnScreen(QPoint inWindow) const { return WindowGeometry(m_window).topLeft() + inWindow; }

    // An area of the main window, in its own pixels, as shown on the screen now.
    QImage Shown(const QRect& inWindow) const {
        return Screenshot().copy(inWindow.translated(WindowGeometry(m_window).topLeft()));
    }

    // A setting as the program has stored it ("capture/preRoll").
    QVariant Setting(const QString& key) const {
        return QSettings(m_settingsFile, QSettings::IniFormat).value(key);
    }

    qint64 Pid() const { return m_process.processId(); }
    const QString& MainWindow() const { return m_window; }

private:
    QProcess m_process;
    QString m_settingsFile;
    QString m_window;
    QByteArray m_errors;
};

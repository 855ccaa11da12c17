#include "app/CRecordApp.h"

#include "app/CCommandLine.h"
#include "platform/UserMessage.h"
#include "ui/CRecordDlg.h"
#include "ui/Resources.h"

#include <QFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGINT, SIGTERM and SIGHUP (the terminal that started the program closing) write a byte here; the
// user-interface thread reads it and closes the dialog, so a running take ends with a complete
// file.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool InstallTerminationSignals() {
    if (g_signalPipe[0] == -1 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0;
}

void DrainSignalPipe() {
    char bytes[16];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool HasDisplay(const CCommandLine& commandLine) {
    return commandLine.NamesPlatform() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

CRecordApp::CRecordApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Only names the place for settings; the program stores none.
    setOrganizationName("Local AppWizard-Generated Applications");
    setApplicationName(LoadString(IDS_APP_TITLE));
    setWindowIcon(LoadIcon());
    SetUserMessageHandler(ShowMessageBox);
}

CRecordApp::~CRecordApp() {
    SetUserMessageHandler(nullptr);
}

int CRecordApp::InitInstance(const QString& workbook) {
    CRecordDlg dialog;
    if (InstallTerminationSignals()) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &dialog);
        connect(notifier, &QSocketNotifier::activated, &dialog, [&dialog] {
            DrainSignalPipe();
            CloseSession(dialog);
        });
    }
    if (!workbook.isEmpty()) {
        QTimer::singleShot(0, &dialog, [&dialog, workbook] { dialog.OpenWorkbook(workbook); });
    }
    dialog.exec();
    return 0;
}

void CRecordApp::CloseSession(CRecordDlg& dialog) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool above = window->isModal() || window->windowType() == Qt::Popup;
        if (window != &dialog && window->isVisible() && above) {
            window->close();
        }
    }
    dialog.reject();
}

void CRecordApp::ShowMessageBox(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text] { ShowMessageBox(text); }, Qt::QueuedConnection);
        return;
    }
    QMessageBox box(QMessageBox::Warning, LoadString(IDS_APP_TITLE), text, QMessageBox::Ok,
                    g_pMainDlg);
    box.exec();
}

int CRecordApp::Run(int argc, char** argv, const CCommandLine& commandLine) {
    if (!HasDisplay(commandLine)) {
        std::fputs("sonimer: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                   "are unset); --record, --check and --dump work without one\n",
                   stderr);
        return 1;
    }
    // QApplication takes Qt's own options out of argc and argv.
    CRecordApp app(argc, argv);
    return app.InitInstance(QFile::decodeName(commandLine.Workbook()));
}

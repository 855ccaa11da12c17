#include "app/CRecordApp.h"

#include "app/CCommandLine.h"
#include "app/CFirstPaintNote.h"
#include "app/CStopSignals.h"
#include "ui/CRecordDlg.h"
#include "ui/Resources.h"

#include <QFile>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <thread>

#include <cstdio>

namespace {

bool HasDisplay(const CCommandLine& commandLine) {
    // A variable set to nothing counts as unset: DISPLAY="" alone gives no display.
    return commandLine.NamesPlatform() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

CRecordApp::CRecordApp(int& argc, char** argv)
    : QApplication(argc, argv), m_settings(SettingsFile(), m_messages) {
    setWindowIcon(LoadIcon());
}

int CRecordApp::InitInstance(const QString& workbook, const NumberFormat& numbers,
                             EarlyWorkbookImport* started, std::shared_ptr<PreparedImport> ahead) {
    CRecordDlg dialog(m_settings, m_messages, numbers);
    const CStopSignals stopSignals([&dialog] { CloseSession(dialog); });
    new CFirstPaintNote(dialog);
    // Settings that could not be read are told once the window shows, over it.
    QTimer::singleShot(0, &dialog, [this] { m_settings.TellProblem(); });
    if (!workbook.isEmpty()) {
        QTimer::singleShot(0, &dialog, [&dialog, workbook, started, ahead] {
            dialog.OpenWorkbook(workbook, started, ahead);
        });
    }
    dialog.exec();
    return 0;
}

void CRecordApp::CloseSession(CRecordDlg& dialog) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Menus are popups, not modal, hence the second test. A box left open would keep its
        // nested event loop running and hold up the return of the dialog's exec().
        const bool above = window->isModal() || window->windowType() == Qt::Popup;
        if (window != &dialog && window->isVisible() && above) {
            window->close();
        }
    }
    dialog.reject();
}

int CRecordApp::Run(int argc, char** argv, const CCommandLine& commandLine,
                    const NumberFormat& numbers, EarlyWorkbookImport* started) {
    if (!HasDisplay(commandLine)) {
        std::fputs("sonimer: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                   "are unset); --record, --check and --dump work without one\n",
                   stderr);
        return 1;
    }
    // The sheets are prepared on the reader's thread while the application and the window
    // are made.
    std::shared_ptr<PreparedImport> ahead =
        started != nullptr ? CRecordDlg::PrepareAhead(*started, numbers) : nullptr;
    // The font configuration, which the first text drawn needs, is read on a thread of its
    // own while the application object connects to the display; fontconfig keeps the first
    // configuration made, so Qt's own look-up then finds it.
    std::thread fonts([] { FcInit(); });
    // QApplication takes Qt's own options out of argc and argv.
    CRecordApp app(argc, argv);
    fonts.join();
    return app.InitInstance(QFile::decodeName(commandLine.Workbook()), numbers, started,
                            std::move(ahead));
}

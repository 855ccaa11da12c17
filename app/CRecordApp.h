#pragma once

#include "platform/CSettings.h"
#include "ui/CMessageBoxes.h"

#include <QApplication>
#include <QString>

#include <memory>

class CCommandLine;
class EarlyWorkbookImport;
struct NumberFormat;
class CRecordDlg;
struct PreparedImport;

// The application object: names the program, keeps its settings, shows the user's messages in
// message boxes on the user-interface thread, runs the main dialog modally and ends the run when it
// closes.
class CRecordApp : public QApplication {
    Q_OBJECT

public:
    CRecordApp(int& argc, char** argv);

    // Runs the main dialog until it closes; a non-empty workbook is opened once the dialog
    // shows, taking over started when that is its import already running. SIGINT, SIGTERM and
    // SIGHUP close the dialog the way Escape does. Returns the exit code.
    // numbers: how real numbers of cells are written, the user's as read at start-up.
    // ahead: what started prepared ahead (CRecordDlg::PrepareAhead), or null.
    int InitInstance(const QString& workbook, const NumberFormat& numbers,
                     EarlyWorkbookImport* started, std::shared_ptr<PreparedImport> ahead = nullptr);

    // The whole start-up for `sonimer [WORKBOOK]` once the command line is known to be
    // sound: checks the display, then runs the dialog on the workbook commandLine names.
    // argc and argv, with Qt's options among them, make the application object; started is
    // the workbook's import begun before, or null. Returns the process's exit code.
    static int Run(int argc, char** argv, const CCommandLine& commandLine,
                   const NumberFormat& numbers, EarlyWorkbookImport* started);

    // Names the program, before any application object is made, and gives the file its
    // settings are kept in: the one the window and the headless modes share.
    static QString SettingsFile();

    // Closes the boxes and menus open above the dialog, then the dialog itself the way
    // Escape does: a termination signal ends the session through here.
    static void CloseSession(CRecordDlg& dialog);

private:
    // Declared before the settings, which tell their failures through it.
    CMessageBoxes m_messages;
    CSettings m_settings;
};

#pragma once

#include <QApplication>
#include <QString>

class CRecordDlg;

// The application object: names the program, shows the user's messages in message boxes on
// the user-interface thread, runs the main dialog modally and ends the run when it closes.
class CRecordApp : public QApplication {
    Q_OBJECT

public:
    CRecordApp(int& argc, char** argv);
    ~CRecordApp() override;

    // Runs the main dialog until it closes; a non-empty workbook is opened once the dialog
    // shows. SIGINT and SIGTERM close the dialog the way Escape does. Returns the exit code.
    int InitInstance(const QString& workbook);

    // The whole start-up for `sonimer [WORKBOOK]`: checks the display and the arguments,
    // then runs the dialog. Returns the process's exit code.
    static int Run(int argc, char** argv);

    // Closes the boxes and menus open above the dialog, then the dialog itself the way
    // Escape does: a termination signal ends the session through here.
    static void CloseSession(CRecordDlg& dialog);

    // Shows text in a message box captioned with the application title, on the
    // user-interface thread; from any other thread the text is handed over and the caller
    // goes on at once, so a worker never waits for the user.
    static void ShowMessageBox(const QString& text);
};

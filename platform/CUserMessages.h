#pragma once

#include <QString>

// Where the failures the user must see go ("Unable to write to file", a workbook that cannot
// be opened): the layers below the recording control return their failures and leave the
// telling to it, to the dialog and to the settings, each of which is handed the sink of whoever
// holds it. The window's sink shows a message box on the user-interface thread, the command
// line's writes to standard error, a test's collects. Show may be called from any thread.
class CUserMessages {
public:
    virtual void Show(const QString& text) = 0;

protected:
    CUserMessages() = default;
    CUserMessages(const CUserMessages&) = default;
    CUserMessages& operator=(const CUserMessages&) = default;
    ~CUserMessages() = default;
};

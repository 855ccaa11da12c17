#pragma once

#include <QString>

// Failures that the user must see ("Unable to write to file", a workbook that cannot be
// opened) go through here; the layers below the recording control return their failures
// and leave the telling to it and to the dialog. Without a display the text goes to standard error;
// the main window installs a handler that shows a message box on the user-interface thread.
// ShowUserMessage may be called from any thread.
using UserMessageHandler = void (*)(const QString& text);

void SetUserMessageHandler(UserMessageHandler handler);
void ShowUserMessage(const QString& text);

#pragma once

#include <QString>

// Failures that the user must see ("Unable to write to file", the WAV reader's messages)
// go through here. Without a display the text goes to standard error; the main window
// installs a handler that shows a message box on the user-interface thread.
// ShowUserMessage may be called from any thread.
using UserMessageHandler = void (*)(const QString& text);

void SetUserMessageHandler(UserMessageHandler handler);
void ShowUserMessage(const QString& text);

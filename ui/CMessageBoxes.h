#pragma once

#include "platform/CUserMessages.h"

// The user's messages of the window: each in a message box captioned with the application
// title over the main dialog, shown on the user-interface thread. From any other thread the
// text is handed over to that thread and the caller goes on at once, so a worker never waits
// for the user, nor for a stop that waits for it.
class CMessageBoxes final : public CUserMessages {
public:
    void Show(const QString& text) override;

private:
    // Shows text at once; the user-interface thread only.
    static void ShowBox(const QString& text);
};

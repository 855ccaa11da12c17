#pragma once

#include "platform/CUserMessages.h"

// The user's messages of a run without a window: each one line on standard error, after the
// program's name.
class CStandardErrorMessages final : public CUserMessages {
public:
    void Show(const QString& text) override;
};

#pragma once

#include "platform/CSettings.h"
#include "platform/CStandardErrorMessages.h"

// The settings the dialogs of a test program share, as the application's would: kept in the
// run's own settings folder (TestMain), so a choice made in one dialog holds for the next; a
// CSettings of TestSettingsFile() made later reads what they wrote, as the next run would.
// Their failures go to standard error: the tests of those failures make settings of their own.
inline QString TestSettingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/settings.conf";
}

inline CSettings& TestSettings() {
    static CStandardErrorMessages messages;
    static CSettings settings(TestSettingsFile(), messages);
    return settings;
}

#pragma once

#include "platform/CSettings.h"

// The settings the dialogs of a test program share, as the application's would: kept in the
// run's own settings folder (TestMain), so a choice made in one dialog holds for the next; a
// CSettings of TestSettingsFile() made later reads what they wrote, as the next run would.
inline QString TestSettingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/settings.conf";
}

inline CSettings& TestSettings() {
    static CSettings settings(TestSettingsFile());
    return settings;
}

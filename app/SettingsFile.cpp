// CRecordApp::SettingsFile apart from the application object, whose widget library the
// command-line modes that read the settings do without.
#include "app/CRecordApp.h"

#include "ui/Resources.h"

QString CRecordApp::SettingsFile() {
    setOrganizationName("Local AppWizard-Generated Applications");
    setApplicationName(LoadString(IDS_APP_TITLE));
    return CSettings::UserFile();
}

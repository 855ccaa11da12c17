/*
 * Keeps two choices in the settings: whether to go on at a pause, and how many seconds of quiet
 * end a take. Each read of the length goes through RememberedPauseSeconds, so the item text, the
 * dialog's starting value and the returned PauseSettings agree. The length is kept apart from the
 * switch, so turning that off does not lose it.
 */
#include "ui/HandsFreeSettings.h"

#include "platform/CSettings.h"

#include <QInputDialog>

namespace {

const char* const kGoOnSetting = "capture/goOnAtPause";
const char* const kPauseSetting = "capture/pauseSeconds";

} // namespace

bool IsGoOnAtPauseOn(const CSettings& settings) {
    return settings.Value(kGoOnSetting, false).toBool();
}

void RememberGoOnAtPause(CSettings& settings, bool on) {
    settings.SetValue(kGoOnSetting, on);
}

double RememberedPauseSeconds(const CSettings& settings) {
    bool number = false;
    const double seconds = settings.Value(kPauseSetting).toDouble(&number);
    PauseSettings pause;
    // A missing or non-numeric entry leaves number false, and the default length of PauseSettings
    // stands.
    if (number) {
        pause.pauseSeconds = seconds;
    }
    return pause.Bounded().pauseSeconds;
}

std::optional<PauseSettings> RememberedGoOnAtPause(const CSettings& settings) {
    // No value means the switch is off, whatever length is stored.
    if (!IsGoOnAtPauseOn(settings)) {
        return std::nullopt;
    }
    PauseSettings pause;
    pause.pauseSeconds = RememberedPauseSeconds(settings);
    return pause.Bounded();
}

QString PauseItemText(const CSettings& settings) {
    return QStringLiteral("Pa&use before going on: %1 s\u2026")
        .arg(RememberedPauseSeconds(settings), 0, 'f', 1);
}

bool AskForPause(QWidget* parent, CSettings& settings) {
    bool ok = false;
    const double seconds = QInputDialog::getDouble(
        parent, QStringLiteral("Pause before going on"),
        QStringLiteral("Seconds of quiet after speech that end a take (%1 to %2):")
            .arg(PauseSettings::kShortestPause, 0, 'f', 1)
            .arg(PauseSettings::kLongestPause, 0, 'f', 1),
        RememberedPauseSeconds(settings), PauseSettings::kShortestPause,
        PauseSettings::kLongestPause, 1, &ok, Qt::WindowFlags(), 0.1);
    // Cancelling leaves ok false, so the stored length stays untouched.
    if (ok) {
        settings.SetValue(kPauseSetting, seconds);
    }
    return ok;
}

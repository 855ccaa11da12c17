#pragma once

#include "audio/PauseSettings.h"

#include <QString>

#include <optional>

class CSettings;
class QWidget;

// What the window remembers of hands-free reading: whether a take goes on to the next row at
// each pause ("Go on at each pause"), and how long that pause is.

// The pause settings the session reads with, or none while the item is off.
std::optional<PauseSettings> RememberedGoOnAtPause(const CSettings& settings);
bool IsGoOnAtPauseOn(const CSettings& settings);
void RememberGoOnAtPause(CSettings& settings, bool on);
// The remembered pause, within its range; the default until one is set.
double RememberedPauseSeconds(const CSettings& settings);
// The window-menu item that sets the pause, with the pause it holds now.
QString PauseItemText(const CSettings& settings);
// Asks for the pause, from 0.3 to 3 seconds, in a small dialog over parent; remembers and
// returns true when the user set one.
bool AskForPause(QWidget* parent, CSettings& settings);

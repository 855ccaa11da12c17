/*
 * Returns a copy of the settings forced into range.
 */
#include "audio/PauseSettings.h"

#include <algorithm>

PauseSettings PauseSettings::Bounded() const {
    PauseSettings bounded;
    bounded.pauseSeconds = std::clamp(pauseSeconds, kShortestPause, kLongestPause);
    // Bounded by the pause clamped above: pause 5, tail 4 gives 3 and 3.
    bounded.tailSeconds = std::clamp(tailSeconds, 0.0, bounded.pauseSeconds);
    return bounded;
}

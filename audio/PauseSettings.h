#pragma once

// How a take listened to ends by itself: once the speaker has spoken and then been quiet for
// pauseSeconds, at tailSeconds after the end of the speech (never later than the pause).
struct PauseSettings {
    double pauseSeconds = 0.8;
    double tailSeconds = 0.3;

    static constexpr double kShortestPause = 0.3;
    static constexpr double kLongestPause = 3.0;
    // The pause, within the range a user may set, and the tail no longer than it.
    PauseSettings Bounded() const;
};

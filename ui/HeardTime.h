#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Where the playing sound is heard now, from the start of the file: the sound output's own
// report of it (CSoundRecorder::HeardTime), none while the output has not said. The take line
// and the monitor's cursor both read it, at the pace they redraw, so that they agree.
using HeardTimeSource = std::function<std::optional<std::chrono::microseconds>()>;

#pragma once

#include <pulse/sample.h>

#include <cstdint>
#include <optional>

// A key's moment on the record stream's timeline: the clock time (pa_rtclock_now) of the
// key and, once the server's timing for that moment is known, its stream position in bytes.
// A take begins and ends at marks; takes that follow one another at one key share its mark,
// so one ends exactly where the next begins. Guarded by the input stream's Mutex().
struct StreamMark {
    pa_usec_t clock = 0;
    // The least position the mark may take: a take that ends at it has handed out its sound
    // up to here already, so the next one neither repeats nor skips a sample.
    std::uint64_t floor = 0;
    // How far the moment lies before the stream's first sample (the input opened after the
    // key): sound from before then does not exist.
    std::uint64_t beforeStream = 0;
    std::optional<std::uint64_t> position;
    // A take ended at it: one that begins here follows on, without a pre-roll.
    bool endsTake = false;
    // Placed where the take's own sound showed its end (a pause), not at a key: the take that
    // follows on begins here however long after this moment it starts.
    bool heldForNext = false;
};

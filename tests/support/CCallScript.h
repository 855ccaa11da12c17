#pragma once

#include "platform/WaveTypes.h"

#include <atomic>
#include <mutex>
#include <vector>

// Scripted failures of a device layer's calls, for the failures a real sound server cannot
// be made to produce on demand. Each call kind has a slot: Script makes the call of that
// kind after `skip` further successful ones fail with code, once. Nothing is scripted
// unless a test asks for it, and then a call costs one atomic load. With times, that many
// calls in a row fail.
class CCallScript {
public:
    explicit CCallScript(int calls) : m_slots(size_t(calls)) {}

    void Script(int call, MMRESULT code, int skip, int times = 1);
    void Clear();
    // The scripted code for this call, or 0; counts the call.
    MMRESULT Result(int call);

private:
    struct Slot {
        MMRESULT code = 0;
        int skip = 0;
        int times = 0;
    };

    std::atomic<bool> m_bScripted{false};
    std::mutex m_lock;
    std::vector<Slot> m_slots;
};

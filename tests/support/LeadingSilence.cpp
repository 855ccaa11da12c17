/*
 * Holds one atomic byte count, so setter and reader may run on different threads.
 */
#include "tests/support/LeadingSilence.h"

#include <atomic>

namespace {

std::atomic<DWORD> g_nLeadingSilence{0};

} // namespace

void SetLeadingSilence(DWORD bytes) {
    g_nLeadingSilence = bytes;
}

DWORD LeadingSilenceBytes() {
    return g_nLeadingSilence.load();
}

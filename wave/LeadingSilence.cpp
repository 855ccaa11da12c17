#include "wave/LeadingSilence.h"

// Weak, so that a test program's setting takes its place when it links it.
__attribute__((weak)) DWORD LeadingSilenceBytes() {
    return 0;
}

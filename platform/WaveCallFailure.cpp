#include "platform/WaveCallFailure.h"

// Weak, so that a test program's failure scripts take their place when it links them.
__attribute__((weak)) MMRESULT ScriptedWaveInResult(WaveInCall) {
    return MMSYSERR_NOERROR;
}

__attribute__((weak)) MMRESULT ScriptedWaveOutResult(WaveOutCall) {
    return MMSYSERR_NOERROR;
}

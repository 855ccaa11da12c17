/*
 * Tests and the device layer's output calls meet in one script, keyed by call kind.
 */
#include "tests/support/WaveOutScript.h"

#include "tests/support/CCallScript.h"

namespace {

CCallScript g_waveOutScript{int(WaveOutCall::Count)};

} // namespace

void ScriptWaveOutFailure(WaveOutCall call, MMRESULT code, int skip, int times) {
    g_waveOutScript.Script(int(call), code, skip, times);
}

// The script lives as long as the process, not one test.
void ClearWaveOutScript() {
    g_waveOutScript.Clear();
}

MMRESULT ScriptedWaveOutResult(WaveOutCall call) {
    return g_waveOutScript.Result(int(call));
}

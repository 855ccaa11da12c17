/*
 * Passes failures scripted by a test to the device layer's input calls through one shared script.
 */
#include "tests/support/WaveInScript.h"

#include "tests/support/CCallScript.h"

namespace {

// Static, so its state carries over between tests.
CCallScript g_waveInScript{int(WaveInCall::Count)};

} // namespace

void ScriptWaveInFailure(WaveInCall call, MMRESULT code, int skip) {
    g_waveInScript.Script(int(call), code, skip);
}

void ClearWaveInScript() {
    g_waveInScript.Clear();
}

MMRESULT ScriptedWaveInResult(WaveInCall call) {
    return g_waveInScript.Result(int(call));
}

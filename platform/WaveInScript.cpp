/*
 * Keeps one pending failure per kind of input call in a table guarded by a mutex. Scripting fills
 * a slot, replacing what it held, and each query of that kind uses it up. An atomic flag lets
 * queries skip the lock until something is scripted.
 */
#include "platform/WaveInScript.h"

#include <atomic>
#include <mutex>

namespace {

struct ScriptedFailure {
    MMRESULT code = 0;
    int skip = 0;
};

constexpr int kCalls = int(WaveInCall::Count);
std::atomic<bool> g_bScripted{false};
std::mutex g_scriptLock;
ScriptedFailure g_script[kCalls];

} // namespace

void ScriptWaveInFailure(WaveInCall call, MMRESULT code, int skip) {
    std::lock_guard lock(g_scriptLock);
    g_script[int(call)] = {code, skip};
    g_bScripted = true;
}

void ClearWaveInScript() {
    std::lock_guard lock(g_scriptLock);
    for (ScriptedFailure& failure : g_script) {
        failure = {};
    }
    // The flag falls only here; a failure that has been delivered leaves it set.
    g_bScripted = false;
}

MMRESULT ScriptedWaveInResult(WaveInCall call) {
    if (!g_bScripted) {
        return MMSYSERR_NOERROR;
    }
    std::lock_guard lock(g_scriptLock);
    ScriptedFailure& failure = g_script[int(call)];
    if (failure.code == 0) {
        return MMSYSERR_NOERROR;
    }
    // With skip 2, two calls succeed and bring it to 0, the third returns the code, and the fourth
    // succeeds again.
    if (failure.skip > 0) {
        --failure.skip;
        return MMSYSERR_NOERROR;
    }
    const MMRESULT code = failure.code;
    failure.code = 0;
    return code;
}

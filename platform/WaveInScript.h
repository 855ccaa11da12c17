#pragma once

#include "platform/WaveTypes.h"

// Scripted failures of the sound input calls, for the failures a real sound server cannot
// be made to produce on demand. ScriptWaveInFailure makes the call of that kind after
// `skip` further successful ones fail with code, once. Nothing is scripted unless a test
// asks for it.
enum class WaveInCall { Open, Prepare, Unprepare, AddBuffer, Start, Finish, Reset, Close, Count };

void ScriptWaveInFailure(WaveInCall call, MMRESULT code, int skip = 0);
void ClearWaveInScript();
// The scripted code for this call, or 0; counts the call.
MMRESULT ScriptedWaveInResult(WaveInCall call);

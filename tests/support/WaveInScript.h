#pragma once

#include "platform/WaveCallFailure.h"

// Scripted failures of the sound input calls. ScriptWaveInFailure makes the call of that kind
// after `skip` further successful ones fail with code, once. Linking this file gives the
// device layer's ScriptedWaveInResult its test definition; nothing is scripted unless a test
// asks for it.
void ScriptWaveInFailure(WaveInCall call, MMRESULT code, int skip = 0);
void ClearWaveInScript();

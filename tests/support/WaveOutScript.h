#pragma once

#include "platform/WaveCallFailure.h"

// Scripted failures of the sound output calls. ScriptWaveOutFailure makes the call of that
// kind after `skip` further successful ones fail with code, `times` calls in a row. Linking
// this file gives the device layer's ScriptedWaveOutResult its test definition; nothing is
// scripted unless a test asks for it.
void ScriptWaveOutFailure(WaveOutCall call, MMRESULT code, int skip = 0, int times = 1);
void ClearWaveOutScript();

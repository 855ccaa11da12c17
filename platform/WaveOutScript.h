#pragma once

#include "platform/WaveTypes.h"

// Scripted failures of the sound output calls, for the failures a real sound server cannot
// be made to produce on demand. ScriptWaveOutFailure makes the call of that kind after
// `skip` further successful ones fail with code, `times` calls in a row. Nothing is scripted unless
// a test asks for it.
enum class WaveOutCall { Open, Prepare, Unprepare, Write, Reset, Close, Count };

void ScriptWaveOutFailure(WaveOutCall call, MMRESULT code, int skip = 0, int times = 1);
void ClearWaveOutScript();
// The scripted code for this call, or 0; counts the call.
MMRESULT ScriptedWaveOutResult(WaveOutCall call);

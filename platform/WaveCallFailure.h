#pragma once

#include "platform/WaveTypes.h"

// The calls of the sound input and output devices, each of which asks before it does its
// work whether it is to fail instead: the failures a real sound server cannot be made to
// produce on demand. The program's own answers (WaveCallFailure.cpp) are weak definitions
// that always say no, so a device call costs one plain function call more. A test program
// that links the failure scripts of tests/support (WaveInScript.cpp, WaveOutScript.cpp)
// gets their definitions instead, and with them the calls a test scripts to fail.
enum class WaveInCall { Open, Prepare, Unprepare, AddBuffer, Start, Finish, Reset, Close, Count };
enum class WaveOutCall { Open, Prepare, Unprepare, Write, Reset, Close, Count };

// The code the call is to fail with, or 0 (MMSYSERR_NOERROR) when it is made as usual.
MMRESULT ScriptedWaveInResult(WaveInCall call);
MMRESULT ScriptedWaveOutResult(WaveOutCall call);

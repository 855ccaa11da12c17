#pragma once

#include "platform/WaveTypes.h"

#include <string>

// The sound server's own words for the last failure that gave each code, so that the text a
// user gets for a code says what the server said ("no sound server is running (Connection
// refused)"). Any thread.
void KeepServerErrorText(MMRESULT code, const char* words);
// A failure that did not come from the server (a scripted one) has none of its words.
void ForgetServerErrorText(MMRESULT code);
// text, followed by the server's words for code in brackets when it gave some.
std::string WithServerErrorText(MMRESULT code, const char* text);
// WaveErrorText(code) with the server's words.
std::string FullWaveErrorText(MMRESULT code);

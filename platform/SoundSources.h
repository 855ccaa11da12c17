#pragma once

#include "platform/WaveTypes.h"

#include <string>
#include <vector>

class CPulseConnection;

// A source of the sound server, as the input choice offers it. Its device id is the server's
// index of it, which waveInOpen takes to record from it; the index is the server's for as
// long as the source is there, and a source that comes back gets a new one. Its name stays
// the same, so a choice is remembered by the name.
struct SoundSource {
    UINT id;
    std::string name;
    std::string description;
    bool monitor; // the monitor of an output, not an input of its own
};

// The server's sources in the order they are offered: the default first (the one
// PULSE_SOURCE names, else the server's default), then the other inputs, then the monitors of
// outputs. Through the process's shared connection.
MMRESULT ListSoundSources(std::vector<SoundSource>* sources);
// The same on a connection made already (not on its loop thread, lock not held).
MMRESULT ListSoundSources(CPulseConnection& connection, std::vector<SoundSource>* sources);
// The name of the source with device id, or MMSYSERR_BADDEVICEID when there is none; for
// WAVE_MAPPER an empty name, the default source, without asking the server.
MMRESULT SoundSourceName(UINT id, std::string* name);

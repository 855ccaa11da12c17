#pragma once

#include "platform/SoundFailure.h"

#include <string>
#include <vector>

class CPulseConnection;
class CSoundServer;

// A source of the sound server, as the input choice offers it. A take records from it by its
// name, which stays the same when the source goes and comes back, so a choice is remembered
// and handed down by the name.
struct SoundSource {
    std::string name;
    std::string description;
    bool monitor; // the monitor of an output, not an input of its own
};

// The server's sources in the order they are offered: the default first (the one
// PULSE_SOURCE names, else the server's default), then the other inputs, then the monitors of
// outputs. On server's connection.
SoundFailure ListSoundSources(CSoundServer& server, std::vector<SoundSource>* sources);
// The same on a connection made already (not on its loop thread, lock not held).
SoundFailure ListSoundSources(CPulseConnection& connection, std::vector<SoundSource>* sources);

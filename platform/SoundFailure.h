#pragma once

#include <string>

// Why the sound server or an input could not do what was asked, with the server's own words
// for it when it gave some. A failure carries its words with it: nothing of one failure can
// show up in the text of another.
enum class SoundError {
    none,
    noServer,       // no sound server is running
    connectionLost, // the connection to the server broke
    noInput,        // the server has no input to record from
    noOutput,       // the server has no output to play on
    noSuchInput,    // the server has no input of the name asked for
    badFormat,      // the server does not take the sample format
    serverRefused,  // the server refused the stream
    inputGone,      // the input went away while a take recorded from it
    invalid,        // the call was made in a state that does not allow it
};

struct SoundFailure {
    SoundError code = SoundError::none;
    std::string serverWords; // the server's words ("Connection refused"), or empty

    explicit operator bool() const { return code != SoundError::none; }
    // "no sound server is running (Connection refused)"
    std::string Text() const;
};

// The text for code alone: "no sound server is running", "the sound input went away", ...
const char* SoundErrorText(SoundError code);

/*
 * Turns a failure's code into fixed text and appends the server's words in brackets when there are
 * any.
 */
#include "platform/SoundFailure.h"

const char* SoundErrorText(SoundError code) {
    // Without a default label, a compiler can warn when a new code has no text here.
    switch (code) {
    case SoundError::none:
        return "no error";
    case SoundError::noServer:
        return "no sound server is running";
    case SoundError::connectionLost:
        return "connection to the sound server lost";
    case SoundError::noInput:
        return "no sound input is available";
    case SoundError::noOutput:
        return "no sound output is available";
    case SoundError::noSuchInput:
        return "the sound server has no such input";
    case SoundError::badFormat:
        return "the sound server does not take this sample format";
    case SoundError::serverRefused:
        return "the sound server refused the stream";
    case SoundError::inputGone:
        return "the sound input went away";
    case SoundError::invalid:
        return "invalid parameter";
    }
    // Reached only by a value that is none of the enumerators.
    return "unspecified error";
}

// Code none gives "no error", so an empty text never signals success.
std::string SoundFailure::Text() const {
    std::string text = SoundErrorText(code);
    if (!serverWords.empty()) {
        text += " (" + serverWords + ")";
    }
    return text;
}

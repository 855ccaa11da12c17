/*
 * Prints the sound sources or finds one by name. Both entry points ask for a fresh list and return
 * an exit status, with failures explained on standard error and the listing alone on standard
 * output.
 */
#include "app/InputList.h"

#include "platform/SoundSources.h"

#include <cstdio>
#include <vector>

namespace {

// Lists the sources; false, after printing why, when they cannot be listed.
bool ListSources(std::vector<SoundSource>* sources) {
    // Zero is success, so any other result enters the branch.
    if (const MMRESULT result = ListSoundSources(sources)) {
        std::fprintf(stderr, "sonimer: cannot list the sound inputs: %s\n", WaveErrorText(result));
        return false;
    }
    return true;
}

} // namespace

int RunListInputs() {
    std::vector<SoundSource> sources;
    if (!ListSources(&sources)) {
        return 1;
    }
    for (const SoundSource& source : sources) {
        std::printf("%s\t%s\n", source.name.c_str(), source.description.c_str());
    }
    return 0;
}

int FindInputDevice(const QString& name, UINT* device) {
    std::vector<SoundSource> sources;
    if (!ListSources(&sources)) {
        return 1;
    }
    const std::string wanted = name.toStdString();
    for (const SoundSource& source : sources) {
        // The whole name must match, case included; the first match wins.
        if (source.name == wanted) {
            *device = source.id;
            return 0;
        }
    }
    // *device is left as the caller set it.
    std::fprintf(stderr,
                 "sonimer: the sound server has no input named %s (sonimer --list-inputs lists "
                 "them)\n",
                 wanted.c_str());
    return 2;
}

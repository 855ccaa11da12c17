/*
 * Both modes fetch the sources through one helper, which prints the reason for a failure itself,
 * so its callers only turn false into exit status 1. The list goes to standard output through the
 * checked writer, while the lookup prints nothing on success and hands the name back through its
 * pointer.
 */
#include "app/InputList.h"

#include "app/StandardOutput.h"
#include "platform/CSoundServer.h"
#include "platform/SoundSources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lists the sources; false, after printing why, when they cannot be listed.
bool ListSources(std::vector<SoundSource>* sources) {
    CSoundServer server;
    if (const SoundFailure failure = ListSoundSources(server, sources)) {
        std::fprintf(stderr, "sonimer: cannot list the sound inputs: %s\n",
                     SoundErrorText(failure.code));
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
    CStandardOutput out;
    for (const SoundSource& source : sources) {
        out.Write(source.name + '\t' + source.description + '\n');
    }
    // Writes that failed in the loop are caught here, where the status becomes 1.
    return out.Finish(0);
}

int FindInputSource(const QString& name, std::string* found) {
    std::vector<SoundSource> sources;
    if (!ListSources(&sources)) {
        return 1;
    }
    const std::string wanted = name.toStdString();
    for (const SoundSource& source : sources) {
        // The whole name must match, case included; descriptions are not searched.
        if (source.name == wanted) {
            *found = source.name;
            return 0;
        }
    }
    std::fprintf(stderr,
                 "sonimer: the sound server has no input named %s (sonimer --list-inputs lists "
                 "them)\n",
                 wanted.c_str());
    return 2;
}

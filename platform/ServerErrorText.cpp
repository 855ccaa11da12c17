/*
 * Keeps the server's latest words for each code in a map under one mutex and appends them to the
 * fixed texts.
 */
#include "platform/ServerErrorText.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<MMRESULT, std::string> g_words;

} // namespace

void KeepServerErrorText(MMRESULT code, const char* words) {
    std::lock_guard lock(g_lock);
    g_words[code] = words ? words : "";
}

void ForgetServerErrorText(MMRESULT code) {
    std::lock_guard lock(g_lock);
    g_words.erase(code);
}

std::string WithServerErrorText(MMRESULT code, const char* text) {
    std::lock_guard lock(g_lock);
    const auto found = g_words.find(code);
    // Empty words, which also stand for a null pointer, count as none, so no empty brackets
    // appear.
    if (found == g_words.end() || found->second.empty()) {
        return text;
    }
    return std::string(text) + " (" + found->second + ")";
}

std::string FullWaveErrorText(MMRESULT code) {
    return WithServerErrorText(code, WaveErrorText(code));
}

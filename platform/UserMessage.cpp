/*
 * Passes a message to the installed handler, or to standard error when there is none.
 */
#include "platform/UserMessage.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<UserMessageHandler> g_userMessageHandler{nullptr};

} // namespace

void SetUserMessageHandler(UserMessageHandler handler) {
    g_userMessageHandler.store(handler);
}

void ShowUserMessage(const QString& text) {
    // Loaded once, so the pointer tested is the one called.
    if (UserMessageHandler handler = g_userMessageHandler.load()) {
        handler(text);
        return;
    }
    std::fprintf(stderr, "sonimer: %s\n", text.toUtf8().constData());
}

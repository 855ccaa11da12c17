#pragma once

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"
#include "platform/SoundSources.h"

#include <functional>
#include <memory>
#include <vector>

// Lists the sound server's sources and tells when that list may have changed: a source
// plugged or unplugged, the default changed, the connection lost, or a new connection made
// (the server back after it went away, for a take, say). It watches on server's connection
// from the first List on; after the connection broke, the next List watches the new one. Not
// to be used on a loop thread.
class CSourceWatch {
public:
    // onChange runs on the loop thread with its lock held, or on the thread that connected
    // with the sound server's lock held: it only passes the word on. server outlives it.
    CSourceWatch(CSoundServer& server, std::function<void()> onChange);
    ~CSourceWatch();
    CSourceWatch(const CSourceWatch&) = delete;
    CSourceWatch& operator=(const CSourceWatch&) = delete;

    SoundFailure List(std::vector<SoundSource>* sources);

private:
    void Release();

    CSoundServer& m_server;
    std::function<void()> m_onChange;
    std::shared_ptr<CPulseConnection> m_pConnection;
};

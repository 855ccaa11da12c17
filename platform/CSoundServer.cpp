/*
 * Shares one connection among the users that Attach and Detach, and keeps record streams by source
 * name. Attach reuses m_pCurrent while IsUsable holds; otherwise it drops its own reference and
 * has Connect make another. m_mutex guards the connection, its endpoint and the watchers, and it
 * is not recursive, so a callback run under it must not call Attach, Detach, IsCurrent or the
 * watch methods. The streams have a lock of their own.
 */
#include "platform/CSoundServer.h"

#include "platform/CInputStream.h"

#include <cstdlib>

namespace {

// What of the environment a connection keeps from the moment it is made.
std::string CurrentEndpoint() {
    const char* server = std::getenv("PULSE_SERVER");
    const char* source = std::getenv("PULSE_SOURCE");
    // The line break keeps the pairs apart: server ab without a source gives "ab\n", server a with
    // source b gives "a\nb".
    return std::string(server ? server : "") + '\n' + (source ? source : "");
}

} // namespace

CSoundServer::CSoundServer() = default;

// The streams let their connections go before the connection is.
CSoundServer::~CSoundServer() {
    m_pKeptOpen = nullptr;
    // Cleared by hand, while every member still exists: m_watchers is declared after m_inputs and
    // would otherwise be destroyed before the streams.
    m_inputs.clear();
}

CInputStream& CSoundServer::Input(const std::string& source) {
    const std::lock_guard lock(m_inputsLock);
    // The map holds pointers and drops none before the destructor, so the returned reference stays
    // good once the lock is released.
    std::unique_ptr<CInputStream>& stream = m_inputs[source];
    if (!stream) {
        stream.reset(new CInputStream(*this, source));
    }
    return *stream;
}

SoundFailure CSoundServer::KeepInputOpen(const std::string& source, const pa_sample_spec& spec,
                                         std::uint32_t fragmentBytes,
                                         std::chrono::milliseconds preRoll) {
    CInputStream* stream = preRoll.count() > 0 ? &Input(source) : nullptr;
    if (m_pKeptOpen && m_pKeptOpen != stream) {
        m_pKeptOpen->KeepOpen(spec, fragmentBytes, std::chrono::milliseconds(0));
    }
    m_pKeptOpen = stream;
    return stream ? stream->KeepOpen(spec, fragmentBytes, preRoll) : SoundFailure{};
}

int CSoundServer::KeptInputPeakSince(std::uint64_t& position) {
    return m_pKeptOpen ? m_pKeptOpen->PeakSince(position) : -1;
}

SoundFailure CSoundServer::Attach(const void* user, std::function<void()> onLost,
                                  std::shared_ptr<CPulseConnection>* connection) {
    std::lock_guard lock(m_mutex);
    if (m_pCurrent && !IsUsable()) {
        m_pCurrent.reset();
    }
    if (!m_pCurrent) {
        if (SoundFailure failure = Connect(user)) {
            return failure;
        }
    }
    m_pCurrent->AddUser(user, std::move(onLost));
    *connection = m_pCurrent;
    return {};
}

SoundFailure CSoundServer::Connect(const void* user) {
    auto connection = std::make_shared<CPulseConnection>();
    // Taken before connecting: should the environment change meanwhile, IsUsable finds a
    // difference and the next user gets a new connection.
    m_strEndpoint = CurrentEndpoint();
    if (SoundFailure failure = connection->Connect("Sonimer")) {
        return failure;
    }
    m_pCurrent = std::move(connection);
    for (const auto& [watcher, onConnected] : m_watchers) {
        // The user that is attaching learns of the connection from Attach itself; telling it too
        // would report a change it caused.
        if (watcher != user) {
            onConnected();
        }
    }
    return {};
}

void CSoundServer::WatchConnections(const void* watcher, std::function<void()> onConnected) {
    std::lock_guard lock(m_mutex);
    m_watchers.emplace_back(watcher, std::move(onConnected));
}

void CSoundServer::UnwatchConnections(const void* watcher) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_watchers, [watcher](const auto& entry) { return entry.first == watcher; });
}

void CSoundServer::Detach(const void* user, std::shared_ptr<CPulseConnection>& connection) {
    std::lock_guard lock(m_mutex);
    if (connection) {
        connection->RemoveUser(user);
    }
    connection.reset();
}

bool CSoundServer::IsCurrent(const std::shared_ptr<CPulseConnection>& connection) {
    std::lock_guard lock(m_mutex);
    // Being equal to a connection that is not null proves m_pCurrent is not null, which IsUsable
    // relies on.
    return connection && connection == m_pCurrent && IsUsable();
}

bool CSoundServer::IsUsable() const {
    return !m_pCurrent->IsBroken() && CurrentEndpoint() == m_strEndpoint;
}

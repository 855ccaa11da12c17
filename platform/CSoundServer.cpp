#include "platform/CSoundServer.h"

#include <cstdlib>

namespace {

// What of the environment a connection keeps from the moment it is made.
std::string CurrentEndpoint() {
    const char* server = std::getenv("PULSE_SERVER");
    const char* source = std::getenv("PULSE_SOURCE");
    return std::string(server ? server : "") + '\n' + (source ? source : "");
}

} // namespace

CSoundServer& CSoundServer::Shared() {
    static CSoundServer server;
    return server;
}

MMRESULT CSoundServer::Attach(const void* user, std::function<void()> onLost,
                              std::shared_ptr<CPulseConnection>* connection) {
    std::lock_guard lock(m_mutex);
    if (m_pCurrent && !IsUsable()) {
        m_pCurrent.reset();
    }
    if (!m_pCurrent) {
        if (const MMRESULT result = Connect(user)) {
            return result;
        }
    }
    m_pCurrent->AddUser(user, std::move(onLost));
    *connection = m_pCurrent;
    return MMSYSERR_NOERROR;
}

MMRESULT CSoundServer::Connect(const void* user) {
    auto connection = std::make_shared<CPulseConnection>();
    m_strEndpoint = CurrentEndpoint();
    if (const MMRESULT result = connection->Connect("Sonimer")) {
        return result;
    }
    m_pCurrent = std::move(connection);
    for (const auto& [watcher, onConnected] : m_watchers) {
        if (watcher != user) {
            onConnected();
        }
    }
    return MMSYSERR_NOERROR;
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
    return connection && connection == m_pCurrent && IsUsable();
}

bool CSoundServer::IsUsable() const {
    return !m_pCurrent->IsBroken() && CurrentEndpoint() == m_strEndpoint;
}

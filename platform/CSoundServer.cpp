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

SoundFailure CSoundServer::Attach(const void* user, std::function<void()> onLost,
                                  std::shared_ptr<CPulseConnection>* connection) {
    std::lock_guard lock(m_mutex);
    if (m_pCurrent && !IsUsable()) {
        m_pCurrent.reset();
    }
    if (!m_pCurrent) {
        if (SoundFailure failure = Connect()) {
            return failure;
        }
    }
    m_pCurrent->AddUser(user, std::move(onLost));
    *connection = m_pCurrent;
    return {};
}

SoundFailure CSoundServer::Connect() {
    auto connection = std::make_shared<CPulseConnection>();
    m_strEndpoint = CurrentEndpoint();
    if (SoundFailure failure = connection->Connect("Sonimer")) {
        return failure;
    }
    m_pCurrent = std::move(connection);
    return {};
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

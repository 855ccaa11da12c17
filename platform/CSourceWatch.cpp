/*
 * Keeps a watch for source changes on the server's current connection. List renews it through
 * Release and Attach when IsCurrent says no, as on the first call, when m_pConnection is still
 * null.
 */
#include "platform/CSourceWatch.h"

#include "platform/CSoundServer.h"

CSourceWatch::CSourceWatch(CSoundServer& server, std::function<void()> onChange)
    : m_server(server), m_onChange(std::move(onChange)) {
    m_server.WatchConnections(this, m_onChange);
}

CSourceWatch::~CSourceWatch() {
    m_server.UnwatchConnections(this);
    Release();
}

void CSourceWatch::Release() {
    if (m_pConnection) {
        // Must come before Detach, which sets m_pConnection to null.
        m_pConnection->Unwatch(this);
        m_server.Detach(this, m_pConnection);
    }
}

SoundFailure CSourceWatch::List(std::vector<SoundSource>* sources) {
    if (!m_server.IsCurrent(m_pConnection)) {
        Release();
        if (SoundFailure failure = m_server.Attach(this, m_onChange, &m_pConnection)) {
            return failure;
        }
        m_pConnection->Watch(this, m_onChange);
    }
    return ListSoundSources(*m_pConnection, sources);
}

#include "platform/CSourceWatch.h"

#include "platform/CSoundServer.h"

CSourceWatch::CSourceWatch(std::function<void()> onChange) : m_onChange(std::move(onChange)) {
    CSoundServer::Shared().WatchConnections(this, m_onChange);
}

CSourceWatch::~CSourceWatch() {
    CSoundServer::Shared().UnwatchConnections(this);
    Release();
}

void CSourceWatch::Release() {
    if (m_pConnection) {
        m_pConnection->Unwatch(this);
        CSoundServer::Shared().Detach(this, m_pConnection);
    }
}

MMRESULT CSourceWatch::List(std::vector<SoundSource>* sources) {
    if (!CSoundServer::Shared().IsCurrent(m_pConnection)) {
        Release();
        if (const MMRESULT result =
                CSoundServer::Shared().Attach(this, m_onChange, &m_pConnection)) {
            return result;
        }
        m_pConnection->Watch(this, m_onChange);
    }
    return ListSoundSources(*m_pConnection, sources);
}

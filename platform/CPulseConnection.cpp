/*
 * Runs one PulseAudio context on its own loop thread and shares it between several users. Connect
 * blocks until the context is ready; after that the state callback tells the registered users of a
 * break and wakes whoever waits. The lists of users and watchers are touched only under the loop
 * lock, which library callbacks already hold. The two functions at the end turn a wave format into
 * a sample spec and take a stream down.
 */
#include "platform/CPulseConnection.h"

CPulseConnection::~CPulseConnection() {
    Disconnect();
}

// An early return leaves the loop and context where they are; Disconnect, called by the
// destructor, frees whichever exist.
SoundFailure CPulseConnection::Connect(const char* clientName) {
    m_pLoop = pa_threaded_mainloop_new();
    if (!m_pLoop) {
        return {SoundError::serverRefused, "out of memory"};
    }
    m_pContext = pa_context_new(pa_threaded_mainloop_get_api(m_pLoop), clientName);
    if (!m_pContext) {
        return {SoundError::serverRefused, "out of memory"};
    }
    pa_context_set_state_callback(m_pContext, &CPulseConnection::OnContextState, this);
    // The loop thread is not running yet, so no lock is needed up to here. Without autospawn, an
    // absent server is an error instead of being started.
    if (pa_context_connect(m_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return LastError();
    }
    if (pa_threaded_mainloop_start(m_pLoop) < 0) {
        return {SoundError::serverRefused, "the loop thread did not start"};
    }
    CLockedConnection lock(*this);
    // The context may have become ready or failed before the lock was taken, so the state is read
    // before each wait.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_pContext);
        if (state == PA_CONTEXT_READY) {
            m_bConnected = true;
            return {};
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            return LastError();
        }
        Wait();
    }
}

void CPulseConnection::AddUser(const void* user, std::function<void()> onLost) {
    CLockedConnection lock(*this);
    // The late user is told here on the caller's thread, and is not told again, because the break
    // is announced only once.
    if (m_bBroken) {
        onLost(); // it broke after the user chose it
    }
    m_users.push_back({user, std::move(onLost)});
}

void CPulseConnection::RemoveUser(const void* user) {
    CLockedConnection lock(*this);
    std::erase_if(m_users, [user](const User& each) { return each.user == user; });
}

// The server is asked for its events with the first watcher, so a connection nobody watches
// hears none.
void CPulseConnection::Watch(const void* user, std::function<void()> onChange) {
    CLockedConnection lock(*this);
    m_watchers.push_back({user, std::move(onChange)});
    // Unwatch leaves this flag set, so a later watcher uses the subscription already made.
    if (!m_bSubscribed) {
        m_bSubscribed = true;
        pa_context_set_subscribe_callback(m_pContext, &CPulseConnection::OnSubscription, this);
        // A change of the default source arrives as a server event, not as a source event.
        const auto mask =
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* operation = pa_context_subscribe(m_pContext, mask, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    }
}

void CPulseConnection::Unwatch(const void* user) {
    CLockedConnection lock(*this);
    std::erase_if(m_watchers, [user](const User& each) { return each.user == user; });
}

// A source's own changes (its volume, its state) leave the list as it is.
void CPulseConnection::OnSubscription(pa_context*, pa_subscription_event_type_t event,
                                      std::uint32_t, void* self) {
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && type == PA_SUBSCRIPTION_EVENT_CHANGE) {
        return;
    }
    for (const User& watcher : static_cast<CPulseConnection*>(self)->m_watchers) {
        watcher.tell();
    }
}

void CPulseConnection::Lock() {
    // Callbacks run with the lock held and the library forbids taking it on the loop thread, so
    // there this does nothing.
    if (!pa_threaded_mainloop_in_thread(m_pLoop)) {
        pa_threaded_mainloop_lock(m_pLoop);
    }
}

void CPulseConnection::Unlock() {
    if (!pa_threaded_mainloop_in_thread(m_pLoop)) {
        pa_threaded_mainloop_unlock(m_pLoop);
    }
}

// Call with the loop lock held. The stream's state callback must Signal, or this keeps waiting; a
// wake meant for someone else just rereads the state.
SoundFailure CPulseConnection::WaitStreamReady(pa_stream* stream) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            return {};
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            return LastError();
        }
        Wait();
    }
}

SoundFailure CPulseConnection::Fail(SoundError code) {
    const int error = m_pContext ? pa_context_errno(m_pContext) : PA_OK;
    const char* words = error != PA_OK ? pa_strerror(error) : nullptr;
    return {code, words ? words : ""};
}

// A break after Connect is told to every user, once.
void CPulseConnection::OnContextState(pa_context* context, void* self) {
    auto* connection = static_cast<CPulseConnection*>(self);
    // Failures before Connect succeeds go back as its result; the exchange lets only the first bad
    // state through.
    if (connection->m_bConnected && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
        !connection->m_bBroken.exchange(true)) {
        for (const User& user : connection->m_users) {
            user.tell();
        }
    }
    // Good states signal too, since Connect waits for the ready one.
    connection->Signal();
}

SoundError CPulseConnection::CodeFor(int paError) {
    switch (paError) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_ACCESS:
    case PA_ERR_TIMEOUT:
        return SoundError::noServer;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return SoundError::connectionLost;
    case PA_ERR_NOENTITY:
        // A missing sink gives the same error, so CPlaybackStream turns this code into noOutput.
        return SoundError::noInput;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID:
        return SoundError::badFormat;
    default:
        return SoundError::serverRefused;
    }
}

void CPulseConnection::Disconnect() {
    // Stopping joins the loop thread, so no callback runs afterwards and the rest needs no lock.
    // The caller must not hold the lock.
    if (m_pLoop) {
        pa_threaded_mainloop_stop(m_pLoop);
    }
    if (m_pContext) {
        // Cleared first, because disconnecting changes the state and would otherwise report a
        // break to the users.
        pa_context_set_state_callback(m_pContext, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_pContext, nullptr, nullptr);
        pa_context_disconnect(m_pContext);
        pa_context_unref(m_pContext);
    }
    if (m_pLoop) {
        pa_threaded_mainloop_free(m_pLoop);
    }
    m_pContext = nullptr;
    m_pLoop = nullptr;
}

bool SampleSpecFor(const WAVEFORMATEX& format, pa_sample_spec* spec) {
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels == 0) {
        return false;
    }
    switch (format.wBitsPerSample) {
    case 8:
        spec->format = PA_SAMPLE_U8;
        break;
    case 16:
        spec->format = PA_SAMPLE_S16LE;
        break;
    case 32:
        spec->format = PA_SAMPLE_S32LE;
        break;
    default:
        return false;
    }
    spec->rate = format.nSamplesPerSec;
    spec->channels = std::uint8_t(format.nChannels);
    // The library checks the rate and channel limits. By now spec is filled in, so it counts only
    // when this returns true.
    return pa_sample_spec_valid(spec) != 0;
}

void ReleaseStream(pa_stream*& stream) {
    if (!stream) {
        return;
    }
    // Call with the loop lock held. Callbacks go first, so that disconnecting does not call into
    // an owner being torn down.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
    stream = nullptr;
}

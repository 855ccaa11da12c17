#include "platform/SoundSources.h"

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// What the server's replies fill in; loop lock.
struct Listing {
    CPulseConnection* connection = nullptr;
    std::vector<SoundSource> sources;
    std::string defaultName;
    int pending = 2;
    std::vector<pa_operation*> operations; // the requests, held until the listing is done
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* listing = static_cast<Listing*>(self);
    if (info && info->default_source_name) {
        listing->defaultName = info->default_source_name;
    }
    --listing->pending;
    listing->connection->Signal();
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self) {
    auto* listing = static_cast<Listing*>(self);
    if (eol) {
        --listing->pending;
        listing->connection->Signal();
        return;
    }
    if (info) {
        listing->sources.push_back({info->name, info->description ? info->description : info->name,
                                    info->monitor_of_sink != PA_INVALID_INDEX});
    }
}

// The default, then the inputs, then the monitors, each in the server's order.
void Order(std::vector<SoundSource>& sources, const std::string& defaultName) {
    // Stable, so sources of equal rank keep the server's order. A monitor, then inputs a and b,
    // with b the default, rank 2, 1, 0 and come out as b, a, monitor. A monitor that is itself the
    // default ranks 0.
    std::stable_sort(sources.begin(), sources.end(),
                     [&defaultName](const SoundSource& a, const SoundSource& b) {
                         const auto rank = [&defaultName](const SoundSource& source) {
                             return source.name == defaultName ? 0 : source.monitor ? 2 : 1;
                         };
                         return rank(a) < rank(b);
                     });
}

// Whether a request of the listing went out; one that did not is not waited for.
bool Asked(Listing& listing, pa_operation* operation) {
    if (!operation) {
        --listing.pending;
        return false;
    }
    listing.operations.push_back(operation);
    return true;
}

// A reply that has not come (the connection broke meanwhile) is never delivered to a listing
// that is gone.
void LetGo(Listing& listing) {
    for (pa_operation* operation : listing.operations) {
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
    listing.operations.clear();
}

} // namespace

SoundFailure ListSoundSources(CPulseConnection& connection, std::vector<SoundSource>* sources) {
    // Filled in by the loop thread while this one waits.
    const auto owned = std::make_unique<Listing>();
    Listing& listing = *owned;
    listing.connection = &connection;
    {
        CLockedConnection lock(connection);
        pa_context* context = connection.Context();
        bool asked = Asked(listing, pa_context_get_server_info(context, &OnServerInfo, &listing));
        asked = Asked(listing, pa_context_get_source_info_list(context, &OnSourceInfo, &listing)) &&
                asked;
        while (listing.pending > 0 && !connection.IsBroken()) {
            connection.Wait();
        }
        LetGo(listing);
        if (!asked || listing.pending > 0) {
            return connection.Fail(SoundError::connectionLost);
        }
    }
    // A stream opened on no device records from PULSE_SOURCE when it names one.
    if (const char* chosen = std::getenv("PULSE_SOURCE"); chosen && *chosen) {
        listing.defaultName = chosen;
    }
    Order(listing.sources, listing.defaultName);
    *sources = std::move(listing.sources);
    return {};
}

SoundFailure ListSoundSources(CSoundServer& server, std::vector<SoundSource>* sources) {
    const char user = 0; // this call's own mark among the connection's users
    std::shared_ptr<CPulseConnection> connection;
    if (SoundFailure failure = server.Attach(
            &user, [] {}, &connection)) {
        return failure;
    }
    SoundFailure failure = ListSoundSources(*connection, sources);
    server.Detach(&user, connection);
    return failure;
}

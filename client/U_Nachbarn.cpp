/*
 * Browses the local network for services of one type through Avahi and keeps the resolved ones as
 * a list that another thread may read. Control follows the client's state: ClientChanged opens the
 * browser once the daemon runs, BrowserEvent opens a resolver for a new service, and ResolverDone
 * turns its answer into an entry. The callbacks and the reading calls share one TImpl; Found and
 * Stand hand out copies, so the caller holds nothing that a later callback could change. When the
 * daemon goes, the entries go too, and a client that reaches the running state again starts a new
 * browser.
 */
#include "U_Nachbarn.h"

#include "U_Responder.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>
#include <tuple>

namespace {

constexpr const char* ServiceType = "_puttpartie._tcp";
constexpr int MaxFound = 200; // a network that announces more is not believed further

// Accepts a text only if all of it is a decimal number from 0 to 1000000, and leaves Out alone
// otherwise. "12" gives 12; "12x" stops before the end, "-1" is below the range and an empty text
// sets ec, so these three return false.
bool ReadCount(std::string_view Text, int& Out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (ec != std::errc() || end != Text.data() + Text.size() || value < 0 || value > 1000000)
        return false;
    Out = value;
    return true;
}

} // namespace

void TNachbarn::ReadTxt(const std::vector<std::string>& Txt, TNachbar& N) {
    for (const std::string& entry : Txt) {
        const std::string_view e(entry);
        // Split at the first '=', so a value may hold further ones; an entry without any is
        // skipped.
        const std::size_t eq = e.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = e.substr(0, eq);
        const std::string_view value = e.substr(eq + 1);
        // The length limit bounds what a foreign host can put into the entry. Where a key is
        // repeated, the last accepted value stands.
        if (key == "v" && value.size() <= 16)
            N.Version = std::string(value);
        else if (key == "tables")
            ReadCount(value, N.Tables);
        else if (key == "players")
            ReadCount(value, N.Players);
        else if (key == "access" && (value == "open" || value == "private"))
            N.Private = value == "private";
    }
}

// Every field is touched with the poll's lock held: Avahi's callbacks run on
// its thread with the lock taken, the owner's calls take it themselves.
struct TNachbarn::TImpl {
    std::function<void()> Changed;
    AvahiThreadedPoll* Poll = nullptr;
    AvahiClient* Client = nullptr;
    AvahiServiceBrowser* Browser = nullptr;
    TStand Stand = TStand::Searching;
    // Per interface, protocol and name: a service seen on two interfaces is resolved on each.
    using TKey = std::tuple<AvahiIfIndex, AvahiProtocol, std::string>;
    // A key enters with its resolver's answer, so a service can have a resolver and not be listed
    // yet.
    std::map<TKey, TNachbar> Resolved;
    // Kept while the service is there: a resolver reports a changed TXT record again.
    std::map<TKey, AvahiServiceResolver*> Resolvers;

    // From Avahi's callbacks this runs Changed with the poll's lock held, on the poll's own
    // thread. Changed must therefore not call Found or Stand directly: they take that lock, which
    // Avahi forbids on this thread.
    void Tell() {
        if (Changed)
            Changed();
    }

    static void ResolverDone(AvahiServiceResolver* Resolver, AvahiIfIndex Interface, AvahiProtocol Protocol,
                             AvahiResolverEvent Event, const char* Name, const char*, const char*,
                             const char*, const AvahiAddress* Address, uint16_t Port, AvahiStringList* Txt,
                             AvahiLookupResultFlags, void* Self) {
        auto& self = *static_cast<TImpl*>(Self);
        if (Event == AVAHI_RESOLVER_FAILURE) {
            // The key is dropped before the resolver is freed, so BrowserEvent cannot free it a
            // second time, and a later NEW event for the service may open another.
            self.Resolvers.erase({Interface, Protocol, Name ? Name : ""});
            avahi_service_resolver_free(Resolver);
            return;
        }
        if (Name && Address && self.Resolved.size() < std::size_t(MaxFound)) {
            // Built afresh for each report: a key that has vanished from the TXT record falls back
            // to its default, such as one table and no players.
            TNachbar n;
            n.Name = Name;
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, Address);
            n.Host = text;
            n.Port = Port;
            std::vector<std::string> txt;
            // TXT strings carry their own length and need not be plain C strings, hence the size
            // passed along.
            for (AvahiStringList* l = Txt; l; l = avahi_string_list_get_next(l))
                txt.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(l)),
                                 avahi_string_list_get_size(l));
            ReadTxt(txt, n);
            self.Resolved[{Interface, Protocol, n.Name}] = std::move(n);
            self.Tell();
        }
    }

    static void BrowserEvent(AvahiServiceBrowser*, AvahiIfIndex Interface, AvahiProtocol Protocol,
                             AvahiBrowserEvent Event, const char* Name, const char* Type, const char* Domain,
                             AvahiLookupResultFlags, void* Self) {
        auto& self = *static_cast<TImpl*>(Self);
        switch (Event) {
        case AVAHI_BROWSER_NEW: {
            const TKey key{Interface, Protocol, Name ? Name : ""};
            // One resolver a key: overwriting an existing one would lose the pointer needed to
            // free it. The limit keeps a crowded network from opening resolvers without end.
            if (self.Resolvers.count(key) || self.Resolvers.size() >= std::size_t(MaxFound))
                break;
            if (AvahiServiceResolver* r = avahi_service_resolver_new(
                    self.Client, Interface, Protocol, Name, Type, Domain, AVAHI_PROTO_UNSPEC,
                    AvahiLookupFlags(0), &TImpl::ResolverDone, Self))
                self.Resolvers[key] = r;
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            const TKey key{Interface, Protocol, Name ? Name : ""};
            if (const auto it = self.Resolvers.find(key); it != self.Resolvers.end()) {
                // Freed before the entry is erased, so that no late answer puts the service back
                // into the list.
                avahi_service_resolver_free(it->second);
                self.Resolvers.erase(it);
            }
            // A service that was never resolved was never listed, so its going is not reported.
            if (self.Resolved.erase(key))
                self.Tell();
            break;
        }
        default:
            break;
        }
    }

    static void ClientChanged(AvahiClient* Client, AvahiClientState State, void* Self) {
        auto& self = *static_cast<TImpl*>(Self);
        // Avahi calls this for the first time from inside avahi_client_new, before the constructor
        // has the returned pointer, so the client is stored here as well.
        self.Client = Client;
        if (State == AVAHI_CLIENT_S_RUNNING) {
            self.Stand = TStand::Running;
            // The running state can be reached more than once by the same client; the check keeps
            // it to one browser.
            if (!self.Browser)
                self.Browser =
                    avahi_service_browser_new(Client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, ServiceType,
                                              nullptr, AvahiLookupFlags(0), &TImpl::BrowserEvent, Self);
        } else if (State == AVAHI_CLIENT_CONNECTING || State == AVAHI_CLIENT_FAILURE) {
            // The daemon went (or never was): what it found goes with it.
            self.Stand = TStand::NoResponder;
            self.Browser = nullptr; // freed with the daemon's connection, the resolvers too
            // The pointers must not outlive their client: a REMOVE event under a new one would
            // otherwise free a stale resolver.
            self.Resolvers.clear();
            self.Resolved.clear();
            // A client that lost its connection does not recover by itself and has to be replaced.
            // After other failures it stays at NoResponder.
            if (State == AVAHI_CLIENT_FAILURE && avahi_client_errno(Client) == AVAHI_ERR_DISCONNECTED)
                self.Renew();
        }
        // Sent for every state, also for those that change neither Stand nor the list, so the
        // owner may be told without a visible difference.
        self.Tell();
    }

    void Renew() { RenewResponderClient(*this); }
};

TNachbarn::TNachbarn(std::function<void()> Changed) : FImpl(std::make_unique<TImpl>()) {
    // Set before the client is made, since avahi_client_new already runs ClientChanged, and with
    // it Changed, on the constructing thread.
    FImpl->Changed = std::move(Changed);
    FImpl->Poll = avahi_threaded_poll_new();
    if (!FImpl->Poll) {
        FImpl->Stand = TStand::NoResponder;
        return;
    }
    int error = 0;
    // With NO_FAIL a missing daemon is no error: the client waits for it in the connecting state.
    // A null result thus means some other failure, and the thread is then not started.
    FImpl->Client = avahi_client_new(avahi_threaded_poll_get(FImpl->Poll), AVAHI_CLIENT_NO_FAIL,
                                     &TImpl::ClientChanged, FImpl.get(), &error);
    if (!FImpl->Client) {
        FImpl->Stand = TStand::NoResponder;
        return;
    }
    avahi_threaded_poll_start(FImpl->Poll);
}

TNachbarn::~TNachbarn() {
    if (!FImpl->Poll)
        return;
    // Stopping the thread first ends the callbacks, so nothing touches the fields during the
    // teardown. The client is freed before the poll it runs on. Avahi does not allow the stop on
    // the poll's own thread, so the object must not be destroyed from inside Changed.
    avahi_threaded_poll_stop(FImpl->Poll);
    FImpl->Changed = nullptr;
    if (FImpl->Client)
        avahi_client_free(FImpl->Client);
    avahi_threaded_poll_free(FImpl->Poll);
}

std::vector<TNachbarn::TNachbar> TNachbarn::Found() const {
    std::vector<TNachbar> found;
    if (FImpl->Poll)
        avahi_threaded_poll_lock(FImpl->Poll);
    for (const auto& entry : FImpl->Resolved) {
        const auto& key = entry.first;
        const TNachbar& n = entry.second; // a plain reference: lambdas may not capture a structured binding
        const auto same =
            std::find_if(found.begin(), found.end(), [&](const TNachbar& f) { return f.Name == n.Name; });
        // IPv4 first where a service has both: what the login box reads most plainly.
        if (same == found.end())
            found.push_back(n);
        else if (std::get<1>(key) == AVAHI_PROTO_INET && same->Host.find(':') != std::string::npos)
            *same = n;
    }
    if (FImpl->Poll)
        avahi_threaded_poll_unlock(FImpl->Poll);
    std::sort(found.begin(), found.end(),
              [](const TNachbar& a, const TNachbar& b) { return a.Name < b.Name; });
    return found;
}

TNachbarn::TStand TNachbarn::Stand() const {
    // Without a poll there is no lock to take and no thread that could change the value.
    if (!FImpl->Poll || !FImpl->Client)
        return FImpl->Stand;
    avahi_threaded_poll_lock(FImpl->Poll);
    const TStand stand = FImpl->Stand;
    avahi_threaded_poll_unlock(FImpl->Poll);
    return stand;
}

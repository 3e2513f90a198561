/*
 * Announces the game server on the local network as an mDNS service through Avahi, with the number
 * of tables and players in its TXT record. The constructor starts a client on a thread of its own;
 * once the daemon is running, ClientChanged registers the service and GroupChanged learns the
 * outcome, taking another name after a collision. The owner calls Tick to pass on new figures and
 * to collect the log lines queued meanwhile. Both threads share one TImpl, guarded by the poll's
 * lock. If Avahi cannot be set up the object stays usable and merely announces nothing.
 */
#include "U_Ansage.h"

#include "U_Log.h"
#include "U_Protokoll.h"
#include "U_Puttzentrale.h"
#include "U_Responder.h"
#include "U_Spieltisch.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <utility>

namespace {

// avahi_string_list_add puts each new string at the front, so going backwards keeps the given
// order. The caller has to free the list.
AvahiStringList* ToStringList(const std::vector<std::string>& Strings) {
    AvahiStringList* list = nullptr;
    for (auto it = Strings.rbegin(); it != Strings.rend(); ++it)
        list = avahi_string_list_add(list, it->c_str());
    return list;
}

} // namespace

// Every field is touched with the poll's lock held: Avahi's callbacks run on
// its thread with the lock taken, the owner's calls take it themselves.
struct TAnsage::TImpl {
    // Stays null if it could not be created. The public methods test this first, as there is then
    // no lock to take.
    AvahiThreadedPoll* Poll = nullptr;
    AvahiClient* Client = nullptr;
    // Belongs to the client and is freed with it, so the pointer must be cleared whenever the
    // client drops its groups.
    AvahiEntryGroup* Group = nullptr;
    // The figures last given by the owner. Register reads them, so a late or repeated registration
    // carries current values.
    TDaten Daten;
    std::string Name; // as registered; another one after a collision
    // True only while the service stands under Name. Tick updates the TXT record in this state
    // alone.
    bool Established = false;
    // This flag and the next let their message through once in the object's life, however often
    // the daemon comes and goes.
    bool SaidNoResponder = false;
    bool SaidAnnounced = false;
    // Callbacks run on Avahi's thread and only queue their lines here. The owner gets them from
    // Tick and can log them on its own thread.
    std::vector<std::string> Messages;

    void Say(std::string Line) { Messages.push_back(std::move(Line)); }

    // Fills the group with the service and commits it. Called when the daemon is running and again
    // after a rename; an existing group is reused.
    void Register() {
        if (!Group)
            Group = avahi_entry_group_new(Client, &TImpl::GroupChanged, this);
        if (!Group) {
            Say(LogText(QT_TRANSLATE_NOOP("Log", "Ankündigung im lokalen Netz fehlgeschlagen: %1"),
                        {avahi_strerror(avahi_client_errno(Client))}));
            return;
        }
        // The service is already in the group, and adding it a second time would collide with
        // itself.
        if (!avahi_entry_group_is_empty(Group))
            return;
        AvahiStringList* txt = ToStringList(TxtRecord(Daten));
        // Unspecified interface and protocol mean all of them. The two null pointers leave the
        // domain and the host to the daemon's defaults.
        int error = avahi_entry_group_add_service_strlst(Group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                         AvahiPublishFlags(0), Name.c_str(), ServiceType,
                                                         nullptr, nullptr, Daten.Port, txt);
        // Avahi has taken over the contents by now, so the list is freed before the result is
        // looked at and no way out leaks it.
        avahi_string_list_free(txt);
        // This collision is found on adding, with a service of the same daemon. One with another
        // host shows up only after the commit and reaches GroupChanged.
        if (error == AVAHI_ERR_COLLISION) {
            Rename();
            return;
        }
        // Nothing is published before the commit. Its success only means that the request was
        // accepted; the result comes through GroupChanged.
        if (error >= 0)
            error = avahi_entry_group_commit(Group);
        if (error < 0)
            Say(LogText(QT_TRANSLATE_NOOP("Log", "Ankündigung im lokalen Netz fehlgeschlagen: %1"),
                        {avahi_strerror(error)}));
    }

    // Another service on the network has the name: the responder's next one ("Name #2").
    void Rename() {
        char* other = avahi_alternative_service_name(Name.c_str());
        Say(LogText(QT_TRANSLATE_NOOP("Log", "Der Name „%1“ ist im lokalen Netz vergeben, neuer Name „%2“"),
                    {Name, other}));
        // Copied first, as the string belongs to Avahi and must go back through avahi_free.
        Name = other;
        avahi_free(other);
        // Register returns at once for a group that is not empty, so without the reset the new
        // name would never be registered.
        if (Group)
            avahi_entry_group_reset(Group);
        Established = false;
        Register();
    }

    static void GroupChanged(AvahiEntryGroup* Group, AvahiEntryGroupState State, void* Self) {
        auto& self = *static_cast<TImpl*>(Self);
        // Stored here too, since a callback may come before avahi_entry_group_new has returned the
        // pointer.
        self.Group = Group;
        switch (State) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self.Established = true;
            // Said for the first success only. A later change of name has its own message in
            // Rename.
            if (!std::exchange(self.SaidAnnounced, true))
                self.Say(
                    LogText(QT_TRANSLATE_NOOP("Log", "Im lokalen Netz angekündigt als „%1“ (%2, Port %3)"),
                            {self.Name, ServiceType, std::to_string(self.Daten.Port)}));
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            self.Rename();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self.Established = false;
            self.Say(LogText(QT_TRANSLATE_NOOP("Log", "Ankündigung im lokalen Netz fehlgeschlagen: %1"),
                             {avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(Group)))}));
            break;
        // The remaining states are steps on the way to one of those above and need no action.
        default:
            break;
        }
    }

    static void ClientChanged(AvahiClient* Client, AvahiClientState State, void* Self) {
        auto& self = *static_cast<TImpl*>(Self);
        self.Client = Client; // the callback may come before avahi_client_new returns
        switch (State) {
        // Comes at the start, after the host's name is settled and when a daemon is back. In each
        // case the group is missing or empty, or Register leaves it alone.
        case AVAHI_CLIENT_S_RUNNING:
            self.Register();
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name is being settled: our records wait for it.
            self.Established = false;
            // The group is emptied but kept, and the next running state fills it again.
            if (self.Group)
                avahi_entry_group_reset(self.Group);
            break;
        case AVAHI_CLIENT_CONNECTING:
            // NO_FAIL: the daemon is not there (yet); the client waits for it.
            self.Established = false;
            self.Group = nullptr; // the client frees its groups when the daemon goes
            if (!std::exchange(self.SaidNoResponder, true))
                self.Say(LogText(
                    QT_TRANSLATE_NOOP("Log", "Kein mDNS-Responder (Avahi) erreichbar: der Server wird im "
                                             "lokalen Netz nicht angekündigt, bis einer läuft")));
            break;
        case AVAHI_CLIENT_FAILURE:
            self.Established = false;
            self.Group = nullptr;
            if (avahi_client_errno(Client) == AVAHI_ERR_DISCONNECTED) {
                self.Renew(); // the daemon went: wait for the next one
                break;
            }
            self.Say(LogText(QT_TRANSLATE_NOOP("Log", "Ankündigung im lokalen Netz beendet: %1"),
                             {avahi_strerror(avahi_client_errno(Client))}));
            break;
        }
    }

    void Renew() { RenewResponderClient(*this); }
};

// The strings clients see in the service's TXT record. Tick also compares two of these lists to
// find out whether anything visible has changed, so a new field added here is covered by that too.
std::vector<std::string> TAnsage::TxtRecord(const TDaten& Daten) {
    return {"v=" + std::string(Protokoll::Version), "tables=" + std::to_string(Daten.Tables),
            "players=" + std::to_string(Daten.Players), Daten.Private ? "access=private" : "access=open"};
}

std::string TAnsage::DefaultName(std::uint16_t Port) {
    // Filled with zeros and passed one byte short, so the name is terminated even if gethostname
    // cuts it off.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof host, "%s", "localhost");
    std::string name = "Puttzentrale auf " + std::string(host);
    // Only an unusual port is shown, which keeps two servers on one host apart from the start.
    if (Port != Protokoll::ServerPort)
        name += " (" + std::to_string(Port) + ")";
    // A label holds at most 63 bytes. The fixed words take 17 of them, so 46 remain for host and
    // port, and a longer name loses its end.
    return name.substr(0, 63); // one DNS label
}

TAnsage::TDaten TAnsage::Of(const TPuttzentrale& Server, bool Private) {
    TDaten d;
    d.Name = DefaultName(Server.Transport().ListeningPort());
    d.Port = Server.Transport().ListeningPort();
    const std::vector<const TSpieltisch*> tables = Server.Tables();
    d.Tables = int(tables.size());
    // Only seated players are counted, not spectators.
    for (const TSpieltisch* table : tables)
        d.Players += table->Seated();
    // Private: the way in needs a password (the default table's is the server's).
    d.Private = Private || Server.DefaultTable().Private();
    return d;
}

// Failures do not throw. They leave a line in Messages, which the first Tick hands out.
TAnsage::TAnsage(const TDaten& Daten) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Daten = Daten;
    FImpl->Name = Daten.Name;
    FImpl->Poll = avahi_threaded_poll_new();
    if (!FImpl->Poll) {
        FImpl->Say(
            LogText(QT_TRANSLATE_NOOP("Log", "Ankündigung im lokalen Netz nicht möglich: kein Speicher")));
        return;
    }
    int error = 0;
    // Before the thread runs, so the first callbacks need no lock.
    FImpl->Client = avahi_client_new(avahi_threaded_poll_get(FImpl->Poll), AVAHI_CLIENT_NO_FAIL,
                                     &TImpl::ClientChanged, FImpl.get(), &error);
    // With NO_FAIL a missing daemon is no error here, so this is some other failure. The thread is
    // not started and no callback will follow.
    if (!FImpl->Client) {
        FImpl->Say(
            LogText(QT_TRANSLATE_NOOP("Log", "Kein mDNS-Responder (Avahi) erreichbar: der Server wird im "
                                             "lokalen Netz nicht angekündigt (%1)"),
                    {avahi_strerror(error)}));
        return;
    }
    // From here on callbacks may run at any time, so fields may be touched only under the lock.
    avahi_threaded_poll_start(FImpl->Poll);
}

TAnsage::~TAnsage() {
    if (!FImpl->Poll)
        return;
    // The order matters: once the thread has stopped no callback can run, so the client can be
    // freed without the lock. The poll goes last because the client still uses it while being
    // freed.
    avahi_threaded_poll_stop(FImpl->Poll);
    if (FImpl->Client)
        avahi_client_free(FImpl->Client); // and the group with it: the service goes
    avahi_threaded_poll_free(FImpl->Poll);
}

// To be called regularly, as the queued lines leave the object only here. Name and port are not
// taken over: they stay as registered.
std::vector<std::string> TAnsage::Tick(const TDaten& Daten) {
    if (!FImpl->Poll)
        return std::exchange(FImpl->Messages, {});
    avahi_threaded_poll_lock(FImpl->Poll);
    // Compared before the new figures are copied, otherwise both sides would be equal and no
    // update would ever be sent.
    const bool txtChanged = TxtRecord(Daten) != TxtRecord(FImpl->Daten);
    FImpl->Daten.Tables = Daten.Tables;
    FImpl->Daten.Players = Daten.Players;
    FImpl->Daten.Private = Daten.Private;
    // While the service is not established the new figures just wait in Daten, where the next
    // Register picks them up.
    if (txtChanged && FImpl->Group && FImpl->Established) {
        AvahiStringList* txt = ToStringList(TxtRecord(FImpl->Daten));
        // The service is found by its name and type, so this must be the current Name, which may
        // differ from Daten.Name after a collision.
        avahi_entry_group_update_service_txt_strlst(FImpl->Group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                    AvahiPublishFlags(0), FImpl->Name.c_str(), ServiceType,
                                                    nullptr, txt);
        avahi_string_list_free(txt);
    }
    // Taken out under the lock and returned after it is released, so the caller's logging does not
    // hold up Avahi's thread.
    std::vector<std::string> said = std::exchange(FImpl->Messages, {});
    avahi_threaded_poll_unlock(FImpl->Poll);
    return said;
}

bool TAnsage::Announced() const {
    if (!FImpl->Poll || !FImpl->Client)
        return false;
    avahi_threaded_poll_lock(FImpl->Poll);
    // Copied under the lock, since a callback may change it at any moment. The answer can
    // therefore be out of date as soon as it is returned.
    const bool established = FImpl->Established;
    avahi_threaded_poll_unlock(FImpl->Poll);
    return established;
}

#include "U_Server.h"

#include "U_Lebenszeichen.h"
#include "U_LineBuffer.h"
#include "U_Protokoll.h"
#include "U_Sprache.h"
#include "U_Uhr.h"
#include "U_WebSite.h"
#include "U_WebSocket.h"

#include <QCoreApplication>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

// Accepted connections are plain non-blocking descriptors in the loop's
// epoll set, together with the listening sockets and the backlog's eventfd:
// one read and one write per request, no buffering layer between.

namespace {

// An IPv6 address reads "[addr]:port", every other "addr:port".
std::string PeerName(const std::string& Address, int Port) {
    if (Address.find(':') != std::string::npos)
        return "[" + Address + "]:" + std::to_string(Port);
    return Address + ":" + std::to_string(Port);
}

} // namespace

struct TServer::TPeer final : TSchleife::TQuelle {
    TPeer(TServer& Server, TPeerId Id, std::string Address, int Port, std::int64_t Now)
        : Server(Server), Id(Id), Address(std::move(Address)), Key(Grenzen::AddressKey(this->Address)),
          Name(PeerName(this->Address, Port)), Buffer(MaxLine) {
        Times.ConnectedAt = Times.HeardAt = Now;
    }
    void Ready(unsigned Events) override { Server.PeerReady(*this, Events); }

    TServer& Server;
    TPeerId Id;
    std::string Address;
    std::string Key; // what the per-address limits count
    std::string Name;
    TLineBuffer Buffer;
    std::unique_ptr<TWebSocket> Web;            // a browser's: frames, not lines, on the socket
    bool Announced = true;                      // the owner was told Connected (web: once upgraded)
    int Fd = -1;                                // the socket; -1 for in-process peers
    unsigned Watched = 0;                       // epoll events watched: in, or out while Out waits
    std::string Out;                            // replies not yet written
    std::string Latest;                         // SendLatest's line, after Out
    std::string In;                             // bytes read whose lines had no turn yet
    std::function<void(std::string_view)> Sink; // in-process peers: receives the sent bytes
    bool Gone = false;                          // disconnect already reported
    bool InReceive = false;                     // replies are written once per chunk
    bool Backlogged = false;                    // in FBacklog
    bool Corked = false;                        // in FCorkedPeers
    bool Held = false;                          // a reply comes later: lines wait for Resume
    std::uint64_t Round = 0;                    // the wake-up of its last turn
    TPeerTimes Times;
};

struct TServer::TListener final : TSchleife::TQuelle {
    TListener(TServer& Server, int Fd, bool Web) : Server(Server), Fd(Fd), Web(Web) {}
    ~TListener() { ::close(Fd); }
    void Ready(unsigned) override { Server.AcceptAll(Fd, Web); }
    TServer& Server;
    int Fd;
    bool Web; // the web port's
};

class TServer::TBacklogSource final : public TSchleife::TQuelle {
public:
    explicit TBacklogSource(TServer& Server) : FServer(Server) {}
    // The backlog's turn comes after everyone's news of this wake-up.
    void Ready(unsigned) override {
        FServer.FLoop.Defer([this] { FServer.WalkBacklog(); });
    }

private:
    TServer& FServer;
};

// While a scope is open, a dropped peer stays in memory: a handler or the
// rest of the loop's batch may still hold it.
class TServer::TScope {
public:
    explicit TScope(TServer& Server) : FServer(Server) { ++FServer.FDepth; }
    ~TScope() {
        if (--FServer.FDepth > 0 || FServer.FGraveyard.empty())
            return;
        if (!FServer.FLoop.Dispatching()) {
            FServer.FGraveyard.clear();
        } else if (!FServer.FBurialDeferred) {
            FServer.FBurialDeferred = true;
            FServer.FLoop.Defer([&Server = FServer] {
                Server.FBurialDeferred = false;
                if (Server.FDepth == 0)
                    Server.FGraveyard.clear();
            });
        }
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

private:
    TServer& FServer;
};

namespace {

// Descriptors kept free for what the process opens besides connections
// (course file, log, the event loop's own).
constexpr std::size_t ReservedDescriptors = 32;

bool RemotePeer(int Fd, std::string& Address, int& Port) {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(Fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&sa);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        Port = ntohs(in->sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&sa);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        Port = ntohs(in6->sin6_port);
    } else {
        return false;
    }
    Address = text;
    return true;
}

std::string ErrnoText(int Error) {
    switch (Error) {
    case ECONNRESET:
        return Protokoll::Translated("Log",
                                     QT_TRANSLATE_NOOP("Log", "Verbindung vom Gegenüber zurückgesetzt"));
    case EPIPE:
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Verbindung vom Gegenüber geschlossen"));
    case ETIMEDOUT:
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Zeitüberschreitung der Verbindung"));
    default:
        return std::strerror(Error);
    }
}

// Why a port cannot be opened, for the window: the usual causes in its
// language, the rest in the system's.
QString ListenCause(int Error) {
    switch (Error) {
    case EADDRINUSE:
        return QCoreApplication::translate("Server", "der Port ist schon belegt");
    case EACCES:
        return QCoreApplication::translate("Server", "keine Berechtigung");
    case EADDRNOTAVAIL:
        return QCoreApplication::translate("Server",
                                           "die Adresse gehört zu keiner Schnittstelle dieses Rechners");
    default:
        return QString::fromLocal8Bit(std::strerror(Error));
    }
}

bool LackOfDescriptors(int Error) {
    return Error == EMFILE || Error == ENFILE || Error == ENOBUFS || Error == ENOMEM;
}

std::string OverlongText() {
    return Protokoll::Translated(
        "Log", QT_TRANSLATE_NOOP("Log", "Zeile länger als %1 Bytes, Verbindung geschlossen"),
        {std::to_string(TServer::MaxLine)});
}

const std::string NoName;

} // namespace

TServer::TServer(TServerEvents& Events) : FEvents(Events) {}

std::int64_t TServer::Now() const {
    if (FClock)
        return FClock();
    return Protokoll::SteadyMs();
}

void TServer::Listen(std::uint16_t Port, const std::vector<std::string>& Addresses) {
    if (!FListeners.empty())
        throw TServerError("Der Server hört schon auf Port " + std::to_string(FPort));

    // Every connection costs a descriptor: take all the system grants.
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        const rlim_t before = lim.rlim_cur;
        if (lim.rlim_cur < lim.rlim_max) {
            lim.rlim_cur = lim.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
                lim.rlim_cur = before;
        }
        FLimitReport = lim.rlim_cur != before
                           ? Protokoll::Translated(
                                 "Log", QT_TRANSLATE_NOOP("Log", "Deskriptorgrenze %1 (angehoben von %2)"),
                                 {std::to_string(lim.rlim_cur), std::to_string(before)})
                           : Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Deskriptorgrenze %1"),
                                                   {std::to_string(lim.rlim_cur)});
        // Past the descriptor limit accept would fail instead of making room.
        const auto cap =
            Grenzen::CapForDescriptors(FLimits.MaxConnections, lim.rlim_cur, ReservedDescriptors);
        FLimits.MaxConnections = cap.MaxConnections;
        FLimitReport +=
            Protokoll::Translated("Log",
                                  cap.Lowered ? QT_TRANSLATE_NOOP("Log", ", Verbindungsgrenze auf %1 gesenkt")
                                              : QT_TRANSLATE_NOOP("Log", ", Verbindungsgrenze %1"),
                                  {std::to_string(cap.MaxConnections)});
    }

    if (FBacklogFd < 0) {
        FBacklogFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (FBacklogFd < 0)
            throw TServerError(std::string("eventfd: ") + std::strerror(errno));
        FBacklogSource = std::make_unique<TBacklogSource>(*this);
        FLoop.Add(FBacklogFd, EPOLLIN, FBacklogSource.get());
    }
    std::uint16_t port = Port;
    FListenReport.clear();
    try {
        if (Addresses.empty())
            OpenListener(port, {});
        for (const std::string& a : Addresses)
            OpenListener(port, a);
    } catch (...) {
        FListeners.clear();
        throw;
    }
    FPort = port;
    FSweepTimer = FLoop.Every(Grenzen::SweepIntervalMs(FLimits), [this] { Sweep(); });
}

// One listening socket. Without an address: the dual-stack socket, or IPv4
// alone where the system has no IPv6. A port of 0 becomes the port taken.
void TServer::OpenListener(std::uint16_t& Port, const std::string& Address, bool Web) {
    sockaddr_storage sa{};
    socklen_t size = 0;
    bool dual = false;
    std::string text = Address;
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    auto* in4 = reinterpret_cast<sockaddr_in*>(&sa);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&sa);
    if (Address.empty()) {
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_any;
        size = sizeof *in6;
        dual = true;
    } else if (::inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        size = sizeof *in6;
    } else if (::inet_pton(AF_INET, text.c_str(), &in4->sin_addr) == 1) {
        in4->sin_family = AF_INET;
        size = sizeof *in4;
    } else {
        throw TServerError(QCoreApplication::translate("Server", "„%1“ ist keine IPv4- oder IPv6-Adresse")
                               .arg(QString::fromStdString(Address))
                               .toStdString());
    }
    const bool v6 = sa.ss_family == AF_INET6;
    int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && dual && (errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT)) {
        sa = {};
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_ANY);
        size = sizeof *in4;
        dual = false;
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    const std::string shown = Address.empty() ? (dual ? "[::]" : "0.0.0.0") : (v6 ? "[" + text + "]" : text);
    auto fail = [&](int Error) {
        if (fd >= 0)
            ::close(fd);
        // In the window's language; the headless server loads no translation.
        throw TServerError(QCoreApplication::translate("Server", "%1, Port %2 kann nicht geöffnet werden: %3")
                               .arg(QString::fromStdString(shown), QString::number(Port), ListenCause(Error))
                               .toStdString());
    };
    if (fd < 0)
        fail(errno);
    const int one = 1;
    const int v6only = dual ? 0 : 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (sa.ss_family == AF_INET6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    if (sa.ss_family == AF_INET6)
        in6->sin6_port = htons(Port);
    else
        in4->sin_port = htons(Port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), size) != 0)
        fail(errno);
    // Everyone may come back at the same moment after a restart; a short
    // queue that overflows while a step runs gets them reset (SYN cookies).
    if (::listen(fd, SOMAXCONN) != 0)
        fail(errno);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    Port = ntohs(sa.ss_family == AF_INET6 ? in6->sin6_port : in4->sin_port);
    auto listener = std::make_unique<TListener>(*this, fd, Web);
    if (!FLoop.Add(fd, EPOLLIN, listener.get()))
        fail(errno); // the listener closes it; fail's close sees -1
    FListeners.push_back(std::move(listener));
    if (FListenReport.empty())
        FListenReport = Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Hört auf "));
    else
        FListenReport += ", ";
    FListenReport +=
        shown + ":" + std::to_string(Port) +
        (dual ? Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", " (IPv6 und IPv4)")) : "") +
        (Web ? " (Web)" : "");
}

void TServer::ListenWeb(std::uint16_t Port, const std::vector<std::string>& Addresses,
                        std::shared_ptr<const TWebSite> Site) {
    if (FListeners.empty())
        throw TServerError("Der Web-Port braucht erst den Spielport");
    if (FWebPort != 0)
        throw TServerError("Der Server hört schon auf Web-Port " + std::to_string(FWebPort));
    FWebSite = std::move(Site);
    const std::size_t before = FListeners.size();
    std::uint16_t port = Port;
    try {
        if (Addresses.empty())
            OpenListener(port, {}, true);
        for (const std::string& a : Addresses)
            OpenListener(port, a, true);
    } catch (...) {
        FListeners.resize(before);
        throw;
    }
    FWebPort = port;
}

TServer::~TServer() {
    // Closing on shutdown reports no disconnects.
    for (auto& [id, peer] : FPeers)
        Release(*peer);
    FPeers.clear();
    FListeners.clear();
    if (FSweepTimer)
        FLoop.Cancel(FSweepTimer);
    if (FBacklogFd >= 0)
        ::close(FBacklogFd);
}

TServer::TPeer* TServer::Find(TPeerId Peer) const {
    if (FCurrent && FCurrent->Id == Peer)
        return FCurrent;
    const auto it = FPeers.find(Peer);
    return it == FPeers.end() ? nullptr : it->second.get();
}

const std::string& TServer::Name(TPeerId Peer) const {
    const TPeer* p = Find(Peer);
    return p ? p->Name : NoName;
}

const std::string& TServer::Address(TPeerId Peer) const {
    const TPeer* p = Find(Peer);
    return p ? p->Address : NoName;
}

const std::string& TServer::AddressKey(TPeerId Peer) const {
    const TPeer* p = Find(Peer);
    return p ? p->Key : NoName;
}

std::vector<TPeerId> TServer::Peers() const {
    std::vector<TPeerId> out;
    out.reserve(FPeers.size());
    for (const auto& [id, peer] : FPeers)
        if (!peer->Gone)
            out.push_back(id);
    return out;
}

void TServer::AcceptAll(int Listener, bool Web) {
    TScope scope(*this);
    // A bounded batch: a connect storm must not keep the players waiting.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (FShortOfDescriptors) {
                FShortOfDescriptors = false;
                FEvents.Notice(Protokoll::Translated(
                    "Log", QT_TRANSLATE_NOOP(
                               "Log", "Wieder Deskriptoren frei, neue Verbindungen werden angenommen")));
            }
            Adopt(fd, Web);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (LackOfDescriptors(errno))
            PauseAccepting();
        return;
    }
}

// The listening socket stays readable while no descriptor is free; watching
// it would spin. Accepting rests a moment; connections already there go on.
void TServer::PauseAccepting() {
    if (!FShortOfDescriptors) {
        FShortOfDescriptors = true;
        FEvents.Notice(Protokoll::Translated(
            "Log", QT_TRANSLATE_NOOP("Log", "Keine Deskriptoren frei (%1), %2 Verbindungen; neue warten"),
            {std::strerror(errno), std::to_string(FPeers.size())}));
    }
    if (FAcceptPaused)
        return;
    FAcceptPaused = true;
    WatchListeners(false);
    FLoop.After(FLimits.AcceptPauseMs, [this] {
        FAcceptPaused = false;
        WatchListeners(true);
    });
}

void TServer::WatchListeners(bool On) {
    for (const auto& l : FListeners)
        FLoop.Modify(l->Fd, On ? EPOLLIN : 0u, l.get());
}

namespace {

const char* const EvictedText =
    QT_TRANSLATE_NOOP("Log", "Verbindungsgrenze erreicht, älteste Verbindung ohne Spieler geschlossen");
const char* const TooFastText =
    QT_TRANSLATE_NOOP("Log", "Verbindung abgewiesen: zu viele neue Verbindungen von einer Adresse");
const char* const TooManyText =
    QT_TRANSLATE_NOOP("Log", "Verbindung abgewiesen: zu viele Verbindungen von einer Adresse");
const char* const FullText = QT_TRANSLATE_NOOP("Log", "Verbindung abgewiesen: 51 SERVER FULL");

} // namespace

// At the cap the oldest connection without a player goes, of the address
// that holds the most of those: a flood from one host evicts its own. With
// none of those the newcomer is refused.
bool TServer::MakeRoom() {
    if (Grenzen::Admit(FLimits, FPeers.size(), true) == Grenzen::TAdmission::Take)
        return true;
    // Those that only sit there go before those that watch; of either, the
    // oldest of the address that holds the most.
    TPeer* oldest = nullptr;
    for (const bool watching : {false, true}) {
        std::unordered_map<std::string_view, std::pair<std::size_t, TPeer*>> idle; // count, oldest
        std::size_t most = 0;
        for (auto& [id, peer] : FByAge) {
            if (FEvents.HoldsPlayer(id) || FEvents.Watches(id) != watching)
                continue;
            auto& [count, first] = idle[peer->Key];
            if (count++ == 0)
                first = peer;
            if (count > most) {
                most = count;
                oldest = first;
            }
        }
        if (oldest)
            break;
    }
    if (Grenzen::Admit(FLimits, FPeers.size(), oldest != nullptr) == Grenzen::TAdmission::EvictOldest) {
        const std::string address = oldest->Address;
        Drop(*oldest);
        Tally(FTallies.Evicted, address, EvictedText);
        return true;
    }
    Tally(FTallies.Full,
          Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "alle %1 Verbindungen Spieler"),
                                {std::to_string(FPeers.size())}),
          FullText);
    return false;
}

bool TServer::AdmitAddress(int Fd, const std::string& Address) {
    TAddressState& state = FAddresses[Grenzen::AddressKey(Address)];
    const Grenzen::TAddressAdmission admission = Grenzen::AdmitFromAddress(
        FLimits, Grenzen::IsLoopback(Address), state.Connections, state.Bucket, Now());
    if (admission == Grenzen::TAddressAdmission::Take)
        return true;
    if (admission == Grenzen::TAddressAdmission::TooMany && Fd >= 0) {
        std::string line(Protokoll::ReplyTooManyFromAddress);
        line.append(Protokoll::LineEnd);
        [[maybe_unused]] const ssize_t n = ::send(Fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    Tally(admission == Grenzen::TAddressAdmission::TooMany ? FTallies.TooMany : FTallies.TooFast, Address,
          admission == Grenzen::TAddressAdmission::TooMany ? TooManyText : TooFastText);
    return false;
}

void TServer::Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What) {
    // The texts are the marked constants above.
    if (const auto line = Tally.Add(Address, Now(), Protokoll::Translated("Log", std::string(What).c_str())))
        FEvents.Notice(*line);
}

void TServer::FlushTallies() {
    const std::int64_t now = Now();
    const std::pair<Grenzen::TTally*, const char*> tallies[] = {{&FTallies.Evicted, EvictedText},
                                                                {&FTallies.TooFast, TooFastText},
                                                                {&FTallies.TooMany, TooManyText},
                                                                {&FTallies.Full, FullText}};
    for (const auto& [tally, what] : tallies)
        if (const auto line = tally->Due(now, Protokoll::Translated("Log", what)))
            FEvents.Notice(*line);
}

bool TServer::Spend(TPeerId Id) {
    const TPeer* peer = Find(Id);
    if (!peer || (Grenzen::IsLoopback(peer->Address) && !FLimits.LoopbackRateLimited))
        return true;
    return Grenzen::Take(FAddresses[peer->Key].Bucket, FLimits.ConnectRatePerAddress,
                         FLimits.ConnectBurstPerAddress, Now());
}

void TServer::Adopt(int Fd, bool Web) {
    std::string address;
    int port = 0;
    if (!RemotePeer(Fd, address, port)) {
        ::close(Fd);
        return;
    }
    // A trusted proxy's connections count against the address it forwards,
    // known once the WebSocket is open.
    const bool proxy = Web && FWebSite && FWebSite->Trusts(address);
    if (!proxy && !AdmitAddress(Web ? -1 : Fd, address)) {
        ::close(Fd);
        return;
    }
    auto owned = std::make_unique<TPeer>(*this, FNextId++, address, port, Now());
    if (Web) {
        owned->Web = std::make_unique<TWebSocket>(*FWebSite, 2 * MaxLine, proxy);
        owned->Announced = false;
    }
    if (!MakeRoom()) {
        std::string line(
            Web ? "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n"
                : Protokoll::ReplyServerFull);
        line.append(Protokoll::LineEnd);
        [[maybe_unused]] const ssize_t n = ::send(Fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(Fd);
        return;
    }
    const int one = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Without a bound the kernel holds megabytes for a peer that does not read.
    const int sendBuffer = int(SendBuffer);
    ::setsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // Subscribers have no idle time-out: a vanished one is found by the probes.
    Lebenszeichen::Enable(Fd);

    TPeer& peer = Insert(std::move(owned));
    peer.Fd = Fd;
    if (!FLoop.Add(Fd, EPOLLIN, &peer)) {
        TScope scope(*this);
        FEvents.Error(peer.Id, ErrnoText(errno));
        Drop(peer);
        return;
    }
    peer.Watched = EPOLLIN;
    if (peer.Announced)
        FEvents.Connected(peer.Id);
}

TServer::TPeer& TServer::Insert(std::unique_ptr<TPeer> Owned) {
    TPeer& peer = *Owned;
    if (auto it = FByName.find(peer.Name); it != FByName.end()) {
        // The same address and port cannot be two live connections: the old one is stale.
        TScope scope(*this);
        Drop(*Find(it->second));
    }
    FByAge[peer.Id] = &peer;
    FByName[peer.Name] = peer.Id;
    ++FAddresses[peer.Key].Connections;
    FPeers[peer.Id] = std::move(Owned);
    return peer;
}

void TServer::PeerReady(TPeer& Peer, unsigned Events) {
    if (Peer.Gone)
        return; // dropped earlier in this batch
    TScope scope(*this);
    if (Events & EPOLLOUT)
        WriteSocket(Peer);
    // A reset or hang-up is reported even while only writing is watched.
    const bool broken = Events & (EPOLLHUP | EPOLLERR);
    if (!Peer.Gone && (((Events & EPOLLIN) && (Peer.Watched & EPOLLIN)) || broken))
        Turn(Peer);
    if (!Peer.Gone && broken) {
        // Reported on every wake-up until closed: nothing more will come.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(Peer.Fd, SOL_SOCKET, SO_ERROR, &error, &len);
        FEvents.Error(Peer.Id, ErrnoText(error != 0 ? error : ECONNRESET));
        Drop(Peer);
    }
}

void TServer::WalkBacklog() {
    TScope scope(*this);
    std::vector<TPeerId> waiting;
    waiting.swap(FBacklog);
    for (const TPeerId id : waiting) {
        TPeer* peer = Find(id);
        if (!peer || !peer->Backlogged)
            continue;
        peer->Backlogged = false;
        if (peer->Round != FLoop.Wakeups())
            Turn(*peer);
        else
            Postpone(*peer);
    }
    if (FBacklog.empty()) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t r = ::read(FBacklogFd, &count, sizeof count);
    }
}

// One peer's share of a wake-up: the lines it had no turn for, or else one
// read. What the turn leaves waits in the peer's own buffer.
void TServer::Turn(TPeer& Peer) {
    Peer.Round = FLoop.Wakeups();
    if (Peer.In.empty()) {
        ReadSocket(Peer);
        return;
    }
    if (!(Peer.Watched & EPOLLIN))
        return; // its replies wait for the peer: so do its requests
    std::string pending;
    pending.swap(Peer.In);
    const std::size_t used = Deliver(Peer, pending, false);
    if (Peer.Gone)
        return;
    Peer.In.assign(pending, used);
    Postpone(Peer);
}

void TServer::ReadSocket(TPeer& Peer) {
    ssize_t n;
    do
        n = ::recv(Peer.Fd, FReadBuf, sizeof FReadBuf, 0);
    while (n < 0 && errno == EINTR);
    if (n == 0) {
        Drop(Peer); // closed in order
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            FEvents.Error(Peer.Id, ErrnoText(errno));
            Drop(Peer);
        }
        return;
    }
    std::string_view bytes(FReadBuf, std::size_t(n));
    std::string lines;
    if (Peer.Web) {
        if (!ReadWeb(Peer, bytes, lines))
            return;
        bytes = lines;
    }
    const std::size_t used = Deliver(Peer, bytes, false);
    if (Peer.Gone || used == bytes.size())
        return;
    Peer.In.assign(bytes.substr(used));
    Postpone(Peer);
}

// A web peer's bytes: responses and control frames go out, text messages
// become Lines. False when nothing is left to deliver (or the peer is gone).
bool TServer::ReadWeb(TPeer& Peer, std::string_view Bytes, std::string& Lines) {
    if (Peer.Web->Closing())
        return false; // what comes after the end is not read
    const std::size_t before = Peer.Out.size();
    Peer.Web->Read(Bytes, Lines, Peer.Out);
    FUnsentTotal += Peer.Out.size() - before;
    Refill(Peer);
    if (Peer.Web->TakeUpgrade()) {
        if (const std::string& forwarded = Peer.Web->Forwarded();
            !forwarded.empty() && !Readdress(Peer, forwarded)) {
            return false;
        }
        Peer.Announced = true;
        FEvents.Connected(Peer.Id);
        if (Peer.Gone)
            return false;
    }
    if (Peer.Web->Closing() && !Peer.Web->Failure().empty() && Peer.Announced)
        FEvents.Error(Peer.Id, Peer.Web->Failure());
    if (Lines.empty() || Peer.Web->Closing()) {
        Lines.clear();
        Flush(Peer);
        if (!Peer.Gone && Peer.Out.empty() && !Peer.Web->Pending() && Peer.Web->Closing())
            Drop(Peer);
        return false;
    }
    return true;
}

// A web peer's pending file bodies, as far as they fit under half its cap.
void TServer::Refill(TPeer& Peer) {
    const std::size_t room = FLimits.MaxUnsent / 2;
    if (!Peer.Web || !Peer.Web->Pending() || Peer.Out.size() >= room)
        return;
    const std::size_t before = Peer.Out.size();
    Peer.Web->More(Peer.Out, room - before);
    FUnsentTotal += Peer.Out.size() - before;
}

// The client behind a trusted proxy: its address from now on, admitted as a
// new connection from it would be. False when it is refused (and dropped).
bool TServer::Readdress(TPeer& Peer, const std::string& Address) {
    if (!AdmitAddress(-1, Address)) {
        Drop(Peer);
        return false;
    }
    if (auto it = FAddresses.find(Peer.Key); it != FAddresses.end() && it->second.Connections > 0)
        --it->second.Connections;
    if (auto it = FByName.find(Peer.Name); it != FByName.end() && it->second == Peer.Id)
        FByName.erase(it);
    const auto colon = Peer.Name.rfind(':');
    Peer.Address = Address;
    Peer.Key = Grenzen::AddressKey(Address);
    Peer.Name = PeerName(Address, std::stoi(Peer.Name.substr(colon + 1)));
    ++FAddresses[Peer.Key].Connections;
    if (auto it = FByName.find(Peer.Name); it != FByName.end() && it->second != Peer.Id) {
        TScope scope(*this);
        Drop(*Find(it->second));
    }
    FByName[Peer.Name] = Peer.Id;
    return true;
}

// Lines left for a later turn: the eventfd wakes the loop for them while
// the peer sends nothing new.
void TServer::Postpone(TPeer& Peer) {
    if (Peer.Backlogged || Peer.In.empty() || !(Peer.Watched & EPOLLIN) || FBacklogFd < 0)
        return;
    Peer.Backlogged = true;
    if (FBacklog.empty()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(FBacklogFd, &one, sizeof one);
    }
    FBacklog.push_back(Peer.Id);
}

// The one path from bytes to lines, for sockets and the twin. Whole takes
// every line; otherwise a turn ends after LinesPerRound lines or once the
// replies pile up, and returns how many bytes it took.
std::size_t TServer::Deliver(TPeer& Peer, std::string_view Bytes, bool Whole) {
    TScope scope(*this);
    std::size_t fed = 0;
    int lines = 0;
    bool ok = true;
    TPeer* const outer = FCurrent;
    FCurrent = &Peer;
    Peer.InReceive = true;
    bool heard = false;
    while (fed < Bytes.size() && !Peer.Held &&
           (Whole || Grenzen::MayHandle(FLimits, lines, Peer.Out.size()))) {
        const std::size_t lf = Bytes.find('\n', fed);
        const std::size_t end = lf == std::string_view::npos ? Bytes.size() : lf + 1;
        ok = Peer.Buffer.Feed(Bytes.substr(fed, end - fed), [&](std::string_view line) {
            ++lines;
            heard = heard || !line.empty();
            FEvents.LineReceived(Peer.Id, line);
            return !Peer.Gone;
        });
        fed = end;
        if (!ok)
            break;
    }
    Peer.InReceive = false;
    FCurrent = outer;
    if (Peer.Gone)
        return fed;
    NoteBytes(Peer, Bytes.substr(0, fed), heard, Now());
    Flush(Peer);
    if (!ok && Peer.Buffer.Overflowed() && !Peer.Gone)
        CloseNow(Peer, OverlongText());
    return fed;
}

// Only a line with something in it is a sign of life: an empty line a
// minute would keep an idle connection for ever.
void TServer::NoteBytes(TPeer& Peer, std::string_view Bytes, bool Heard, std::int64_t At) {
    if (Bytes.empty())
        return;
    TPeerTimes& t = Peer.Times;
    if (Heard)
        t.HeardAt = At;
    if (Bytes.back() == '\n') {
        t.LineOpen = false;
    } else if (!t.LineOpen || Bytes.find('\n') != std::string_view::npos) {
        t.LineOpen = true; // a new line began in this chunk
        t.LineSince = At;
    }
}

void TServer::Receive(TPeerId Id, std::string_view Bytes) {
    TPeer* peer = Find(Id);
    if (!peer || peer->Gone)
        return;
    Deliver(*peer, Bytes, true);
}

void TServer::Send(TPeerId Id, std::string_view Line) {
    TPeer* peer = Find(Id);
    if (!peer || peer->Gone)
        return;
    if (peer->Fd < 0) {
        if (peer->Sink) {
            FLine.assign(Line);
            FLine.append(Protokoll::LineEnd);
            peer->Sink(FLine);
        }
        return;
    }
    const std::size_t before = peer->Out.size();
    if (peer->Web) {
        peer->Web->Write(Line, peer->Out);
    } else {
        peer->Out.append(Line);
        peer->Out.append(Protokoll::LineEnd);
    }
    FUnsentTotal += peer->Out.size() - before;
    if (Grenzen::OverUnsent(FLimits, peer->Out.size())) {
        Flush(*peer);
    } else if (peer->InReceive) {
        // written once the chunk is handled
    } else if (FCorks > 0) {
        if (!peer->Corked) {
            peer->Corked = true;
            FCorkedPeers.push_back(Id);
        }
    } else {
        Flush(*peer);
    }
}

void TServer::Uncork() {
    if (FCorks > 0 && --FCorks > 0)
        return;
    for (const TPeerId id : FCorkedPeers)
        if (TPeer* peer = Find(id)) {
            peer->Corked = false;
            Flush(*peer);
        }
    FCorkedPeers.clear();
}

void TServer::SendLatest(TPeerId Id, std::string_view Line) {
    TPeer* peer = Find(Id);
    if (!peer || peer->Gone)
        return;
    // Only a connection whose kernel buffer is full keeps the line aside.
    if (peer->Fd < 0 || !(peer->Watched & EPOLLOUT)) {
        Send(Id, Line);
        return;
    }
    FUnsentTotal -= peer->Latest.size();
    peer->Latest.clear();
    if (peer->Web) {
        peer->Web->Write(Line, peer->Latest);
    } else {
        peer->Latest.assign(Line);
        peer->Latest.append(Protokoll::LineEnd);
    }
    FUnsentTotal += peer->Latest.size();
}

std::size_t TServer::Unsent(TPeerId Id) const {
    const TPeer* peer = Find(Id);
    return peer ? peer->Out.size() + peer->Latest.size() : 0;
}

void TServer::Flush(TPeer& Peer) {
    if (Peer.Gone || Peer.Fd < 0 || Peer.Out.empty())
        return;
    if (!(Peer.Watched & EPOLLOUT))
        WriteSocket(Peer);
    else if (Grenzen::OverUnsent(FLimits, Peer.Out.size()))
        CloseNow(Peer,
                 Protokoll::Translated(
                     "Log", QT_TRANSLATE_NOOP("Log", "liest seine Antworten nicht, Verbindung geschlossen")));
}

void TServer::WriteSocket(TPeer& Peer) {
    std::size_t done = 0;
    while (done < Peer.Out.size()) {
        const ssize_t n = ::send(Peer.Fd, Peer.Out.data() + done, Peer.Out.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            if (done == Peer.Out.size() && !Peer.Latest.empty()) {
                // Everything before the slot is out: the slot's line goes next.
                Peer.Out.swap(Peer.Latest);
                Peer.Latest.clear();
                FUnsentTotal -= done;
                done = 0;
            } else if (done == Peer.Out.size() && Peer.Web && Peer.Web->Pending()) {
                Peer.Out.clear();
                FUnsentTotal -= done;
                done = 0;
                Refill(Peer);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        TScope scope(*this);
        FEvents.Error(Peer.Id, ErrnoText(errno));
        Drop(Peer);
        return;
    }
    const bool wasWaiting = Peer.Watched & EPOLLOUT;
    if (done > 0) {
        Peer.Out.erase(0, done);
        FUnsentTotal -= done;
    }
    const bool waiting = !Peer.Out.empty();
    // The clock is read only when replies are left waiting: they began to
    // wait now, or the peer took some of them.
    if (waiting && (done > 0 || !wasWaiting))
        Peer.Times.WaitSince = Now();
    if (Grenzen::OverUnsent(FLimits, Peer.Out.size())) {
        CloseNow(Peer,
                 Protokoll::Translated(
                     "Log", QT_TRANSLATE_NOOP("Log", "liest seine Antworten nicht, Verbindung geschlossen")));
        return;
    }
    // Players are never closed for the others' debts; everyone else is once
    // the budget is spent and the kernel takes no more of their replies.
    // Whether it holds a player is asked only of a peer left waiting: not
    // once for every subscriber a step.
    if (waiting && Grenzen::OverBudget(FLimits, FUnsentTotal, waiting, FEvents.HoldsPlayer(Peer.Id))) {
        CloseNow(Peer, "Antwortpuffer aller Verbindungen voll (" + std::to_string(FUnsentTotal >> 10) +
                           " KiB), Verbindung ohne Spieler geschlossen");
        return;
    }
    // A web peer whose last response or close frame is out goes now.
    if (!waiting && Peer.Web && Peer.Web->Closing() && !Peer.Web->Pending()) {
        TScope scope(*this);
        Drop(Peer);
        return;
    }
    // While replies wait for the peer to read them, its requests wait too.
    Watch(Peer, waiting ? EPOLLOUT : Peer.Held ? 0u : EPOLLIN);
    if (!waiting)
        Postpone(Peer);
}

void TServer::Watch(TPeer& Peer, unsigned Events) {
    if (Peer.Watched == Events || Peer.Fd < 0)
        return;
    FLoop.Modify(Peer.Fd, Events, &Peer);
    Peer.Watched = Events;
}

void TServer::Sweep() {
    TScope scope(*this);
    const std::int64_t now = Now();
    std::vector<std::pair<TPeer*, std::string>> closing;
    for (auto& [id, peer] : FByAge) {
        peer->Times.Joined = FEvents.HoldsPlayer(id);
        peer->Times.Watching = FEvents.Watches(id);
        peer->Times.RepliesWait = !peer->Out.empty();
        if (auto reason = Grenzen::TimeUp(FLimits, peer->Times, now))
            closing.emplace_back(peer, std::move(*reason));
    }
    for (auto& [peer, reason] : closing)
        if (!peer->Gone)
            CloseNow(*peer, reason + ", Verbindung geschlossen");
    FlushTallies();
    // Addresses with nothing open and a full bucket are forgotten.
    std::erase_if(FAddresses, [&](const auto& Entry) {
        return Entry.second.Connections == 0 &&
               Grenzen::Full(Entry.second.Bucket, FLimits.ConnectRatePerAddress,
                             FLimits.ConnectBurstPerAddress, now);
    });
}

bool TServer::Hold(TPeerId Id) {
    TPeer* peer = Find(Id);
    if (!peer || peer->Gone || peer->Fd < 0)
        return false;
    peer->Held = true;
    // Level-triggered: a socket with bytes would wake every round.
    if (peer->Watched == EPOLLIN)
        Watch(*peer, 0);
    return true;
}

void TServer::Resume(TPeerId Id) {
    TPeer* peer = Find(Id);
    if (!peer || peer->Gone || !peer->Held)
        return;
    peer->Held = false;
    if (peer->Out.empty()) {
        Watch(*peer, EPOLLIN);
        Postpone(*peer);
    }
}

void TServer::Close(TPeerId Id, std::string_view Reason) {
    if (TPeer* peer = Find(Id))
        CloseNow(*peer, Reason);
}

void TServer::CloseNow(TPeer& Peer, std::string_view Reason) {
    if (Peer.Gone)
        return;
    TScope scope(*this);
    FEvents.Error(Peer.Id, Reason);
    Drop(Peer);
}

void TServer::Release(TPeer& Peer) {
    FUnsentTotal -= Peer.Out.size() + Peer.Latest.size();
    Peer.Out.clear();
    Peer.Latest.clear();
    Peer.In.clear();
    if (Peer.Fd >= 0) {
        ::close(Peer.Fd);
        Peer.Fd = -1;
    }
}

void TServer::Drop(TPeer& Peer) {
    if (Peer.Gone)
        return;
    Peer.Gone = true;
    TScope scope(*this); // the peer outlives this call
    if (Peer.Announced)
        FEvents.Dropped(Peer.Id);
    Release(Peer);
    FByAge.erase(Peer.Id);
    if (auto it = FByName.find(Peer.Name); it != FByName.end() && it->second == Peer.Id)
        FByName.erase(it);
    if (auto it = FAddresses.find(Peer.Key); it != FAddresses.end() && it->second.Connections > 0)
        --it->second.Connections;
    auto it = FPeers.find(Peer.Id);
    if (it == FPeers.end())
        return;
    FGraveyard.push_back(std::move(it->second));
    FPeers.erase(it);
}

TPeerId TServer::Attach(const std::string& Address, int Port, std::function<void(std::string_view)> Sink) {
    TPeer& peer = Insert(std::make_unique<TPeer>(*this, FNextId++, Address, Port, Now()));
    peer.Sink = std::move(Sink);
    FEvents.Connected(peer.Id);
    return peer.Id;
}

void TServer::Detach(TPeerId Id) {
    if (TPeer* peer = Find(Id))
        Drop(*peer);
}

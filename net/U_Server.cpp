#include "U_Server.h"

#include "U_Protokoll.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

// Accepted connections are plain non-blocking descriptors in one epoll set,
// together with the listening socket (data.ptr null): one read and one write
// per request, no buffering layer between.

namespace {

// Peers dropped while one of their lines was being handled die here, later.
thread_local std::vector<std::unique_ptr<TPeer>> Graveyard;
thread_local int ReceiveDepth = 0;

struct TReceiveScope {
    TReceiveScope() { ++ReceiveDepth; }
    ~TReceiveScope() {
        if (--ReceiveDepth == 0)
            Graveyard.clear();
    }
};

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
        return "Verbindung vom Gegenüber zurückgesetzt";
    case EPIPE:
        return "Verbindung vom Gegenüber geschlossen";
    case ETIMEDOUT:
        return "Zeitüberschreitung der Verbindung";
    default:
        return std::strerror(Error);
    }
}

std::string Seconds(std::int64_t Ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(Ms) / 1000.0);
    return text;
}

bool LackOfDescriptors(int Error) {
    return Error == EMFILE || Error == ENFILE || Error == ENOBUFS || Error == ENOMEM;
}

} // namespace

TPeer::TPeer(std::string Id, int Port, std::size_t MaxLine, std::int64_t Now, std::uint64_t Serial)
    : FId(std::move(Id)), FPort(Port), FBuffer(MaxLine), FSerial(Serial), FConnectedAt(Now), FHeardAt(Now) {}

TServer::TServer() : FContext(std::make_unique<QObject>()) {}

TServer::TServer(std::uint16_t Port) : TServer() {
    Listen(Port);
}

std::int64_t TServer::Now() const {
    if (FClock)
        return FClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TServer::Listen(std::uint16_t Port) {
    if (FListen >= 0)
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
        FLimitReport = "Deskriptorgrenze " + std::to_string(lim.rlim_cur) +
                       (lim.rlim_cur != before ? " (angehoben von " + std::to_string(before) + ")" : "");
        const std::size_t room = lim.rlim_cur > ReservedDescriptors * 2
                                     ? std::size_t(lim.rlim_cur) - ReservedDescriptors
                                     : ReservedDescriptors;
        // Past the descriptor limit accept would fail instead of making room.
        if (FLimits.MaxConnections == 0 || FLimits.MaxConnections > room) {
            FLimitReport += ", Verbindungsgrenze auf " + std::to_string(room) + " gesenkt";
            FLimits.MaxConnections = room;
        } else {
            FLimitReport += ", Verbindungsgrenze " + std::to_string(FLimits.MaxConnections);
        }
    }

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    auto fail = [&](int Error) {
        if (fd >= 0)
            ::close(fd);
        throw TServerError("Port " + std::to_string(Port) +
                           " kann nicht geöffnet werden: " + std::strerror(Error));
    };
    if (fd < 0)
        fail(errno);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = htons(Port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        fail(errno);
    if (::listen(fd, 128) != 0) // a whole table may connect at the same moment
        fail(errno);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);

    if (FEpoll < 0) {
        FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (FEpoll < 0)
            fail(errno);
        FEpollNote = new QSocketNotifier(qintptr(FEpoll), QSocketNotifier::Read, FContext.get());
        QObject::connect(FEpollNote, &QSocketNotifier::activated, FContext.get(), [this] { Ready(); });
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = nullptr;
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &ev) != 0)
        fail(errno);
    FListen = fd;
    FPort = ntohs(sa.sin_port);

    // The sweep runs often enough to close on time within a quarter of the shortest time-out.
    std::int64_t shortest = 1000;
    for (const std::int64_t t :
         {FLimits.JoinTimeoutMs, FLimits.LineTimeoutMs, FLimits.IdleTimeoutMs, FLimits.StallTimeoutMs})
        if (t > 0)
            shortest = std::min(shortest, t);
    FSweepTimer = new QTimer(FContext.get());
    QObject::connect(FSweepTimer, &QTimer::timeout, FContext.get(), [this] { Sweep(); });
    FSweepTimer->start(int(std::clamp<std::int64_t>(shortest / 4, 10, 250)));
}

TServer::~TServer() {
    // Closing on shutdown reports no disconnects.
    for (auto& [id, peer] : FPeers)
        Release(*peer);
    FPeers.clear();
    delete FEpollNote; // before its descriptor goes
    if (FEpoll >= 0)
        ::close(FEpoll);
    if (FListen >= 0)
        ::close(FListen);
}

void TServer::AcceptAll() {
    // A bounded batch: a connect storm must not keep the players waiting.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (FShortOfDescriptors) {
                FShortOfDescriptors = false;
                TransportNotice("Wieder Deskriptoren frei, neue Verbindungen werden angenommen");
            }
            Adopt(fd);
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
        TransportNotice(std::string("Keine Deskriptoren frei (") + std::strerror(errno) + "), " +
                        std::to_string(FPeers.size()) + " Verbindungen; neue warten");
    }
    if (FAcceptPaused)
        return;
    FAcceptPaused = true;
    epoll_event ev{};
    ev.data.ptr = nullptr;
    ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, FListen, &ev);
    QTimer::singleShot(int(FLimits.AcceptPauseMs), FContext.get(), [this] {
        FAcceptPaused = false;
        epoll_event on{};
        on.events = EPOLLIN;
        on.data.ptr = nullptr;
        ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, FListen, &on);
    });
}

// At the cap the oldest connection without a player goes; with none of those
// the newcomer is refused.
bool TServer::MakeRoom(const std::string& Id) {
    if (FLimits.MaxConnections == 0 || FPeers.size() < FLimits.MaxConnections)
        return true;
    for (auto& [serial, peer] : FByAge) {
        if (Joined(*peer))
            continue;
        Close(*peer, "Verbindungsgrenze " + std::to_string(FLimits.MaxConnections) +
                         " erreicht, älteste Verbindung ohne Spieler geschlossen");
        return true;
    }
    TransportNotice("Verbindung von " + Id + " abgewiesen: " + std::string(Protokoll::ReplyServerFull) +
                    " (" + std::to_string(FPeers.size()) + " Spieler verbunden)");
    return false;
}

void TServer::Adopt(int Fd) {
    std::string address;
    int port = 0;
    if (!RemotePeer(Fd, address, port)) {
        ::close(Fd);
        return;
    }
    const std::string id = address + ":" + std::to_string(port);
    if (!MakeRoom(id)) {
        std::string line(Protokoll::ReplyServerFull);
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

    TPeer& peer = Insert(std::unique_ptr<TPeer>(new TPeer(id, port, MaxLine, Now(), FNextSerial++)));
    peer.FFd = Fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &peer;
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &ev) != 0) {
        ConnectionError(peer, ErrnoText(errno));
        Drop(peer);
        return;
    }
    peer.FWatch = EPOLLIN;
    ClientConnected(peer);
}

TPeer& TServer::Insert(std::unique_ptr<TPeer> Owned) {
    TPeer& peer = *Owned;
    if (auto it = FPeers.find(peer.Id()); it != FPeers.end())
        Drop(*it->second); // the same address and port cannot be two live connections: the old one is stale
    FByAge[peer.FSerial] = &peer;
    FPeers[peer.Id()] = std::move(Owned);
    return peer;
}

void TServer::Ready() {
    TReceiveScope scope; // a peer dropped while the batch is handled stays valid until its end
    epoll_event events[256];
    const int n = ::epoll_wait(FEpoll, events, 256, 0);
    for (int i = 0; i < n; ++i) {
        if (!events[i].data.ptr) {
            AcceptAll();
            continue;
        }
        TPeer& peer = *static_cast<TPeer*>(events[i].data.ptr);
        if (!peer.FGone && (events[i].events & EPOLLOUT))
            WriteSocket(peer);
        // A reset or hang-up is reported even while only writing is watched.
        const bool broken = events[i].events & (EPOLLHUP | EPOLLERR);
        if (!peer.FGone && (((events[i].events & EPOLLIN) && (peer.FWatch & EPOLLIN)) || broken))
            ReadSocket(peer);
        if (!peer.FGone && broken) {
            // Reported on every wake-up until closed: nothing more will come.
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(peer.FFd, SOL_SOCKET, SO_ERROR, &error, &len);
            ConnectionError(peer, ErrnoText(error != 0 ? error : ECONNRESET));
            Drop(peer);
        }
    }
}

void TServer::Watch(TPeer& Peer, unsigned Events) {
    if (Peer.FWatch == Events || Peer.FFd < 0)
        return;
    epoll_event ev{};
    ev.events = Events;
    ev.data.ptr = &Peer;
    ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, Peer.FFd, &ev);
    Peer.FWatch = Events;
}

// One round: the bytes are looked at in place and only what was handled is
// taken from the kernel; the rest stays there, and the level-triggered epoll
// set brings this peer back after the others had their turn.
void TServer::ReadSocket(TPeer& Peer) {
    TReceiveScope scope;
    ssize_t n;
    do
        n = ::recv(Peer.FFd, FReadBuf, sizeof FReadBuf, MSG_PEEK);
    while (n < 0 && errno == EINTR);
    if (n == 0) {
        Drop(Peer); // closed in order
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            ConnectionError(Peer, ErrnoText(errno));
            Drop(Peer);
        }
        return;
    }
    const std::size_t used = Deliver(Peer, std::string_view(FReadBuf, std::size_t(n)));
    if (Peer.FGone || used == 0)
        return;
    ssize_t m;
    do
        m = ::recv(Peer.FFd, FReadBuf, used, 0);
    while (m < 0 && errno == EINTR);
}

std::size_t TServer::Deliver(TPeer& Peer, std::string_view Bytes) {
    std::size_t fed = 0;
    int lines = 0;
    bool ok = true;
    Peer.FInReceive = true;
    while (fed < Bytes.size() && lines < FLimits.LinesPerRound && Peer.FOut.size() < FLimits.MaxUnsent / 2) {
        const std::size_t lf = Bytes.find('\n', fed);
        const std::size_t end = lf == std::string_view::npos ? Bytes.size() : lf + 1;
        ok = Peer.FBuffer.Feed(Bytes.substr(fed, end - fed), [&](std::string_view line) {
            ++lines;
            LineReceived(Peer, line);
            return !Peer.FGone;
        });
        fed = end;
        if (!ok)
            break;
    }
    Peer.FInReceive = false;
    if (Peer.FGone)
        return fed;
    NoteBytes(Peer, Bytes.substr(0, fed), Now());
    Flush(Peer);
    if (!ok && Peer.FBuffer.Overflowed() && !Peer.FGone)
        Close(Peer, "Zeile länger als " + std::to_string(MaxLine) + " Bytes, Verbindung geschlossen");
    return fed;
}

void TServer::NoteBytes(TPeer& Peer, std::string_view Bytes, std::int64_t At) {
    if (Bytes.empty())
        return;
    Peer.FHeardAt = At;
    if (Bytes.back() == '\n') {
        Peer.FLineOpen = false;
    } else if (!Peer.FLineOpen || Bytes.find('\n') != std::string_view::npos) {
        Peer.FLineOpen = true; // a new line began in this chunk
        Peer.FLineSince = At;
    }
}

void TServer::Receive(TPeer& Peer, std::string_view Bytes) {
    if (Peer.FGone)
        return;
    TReceiveScope scope;
    Peer.FInReceive = true;
    const bool ok = Peer.FBuffer.Feed(Bytes, [&](std::string_view line) {
        LineReceived(Peer, line);
        return !Peer.FGone;
    });
    Peer.FInReceive = false;
    if (Peer.FGone)
        return;
    NoteBytes(Peer, Bytes, Now());
    Flush(Peer);
    if (!ok && Peer.FBuffer.Overflowed() && !Peer.FGone)
        Close(Peer, "Zeile länger als " + std::to_string(MaxLine) + " Bytes, Verbindung geschlossen");
}

void TServer::Send(TPeer& Peer, std::string_view Line) {
    if (Peer.FGone)
        return;
    if (Peer.FFd < 0) {
        if (Peer.FSink) {
            FLine.assign(Line);
            FLine.append(Protokoll::LineEnd);
            Peer.FSink(FLine);
        }
        return;
    }
    Peer.FOut.append(Line);
    Peer.FOut.append(Protokoll::LineEnd);
    FUnsentTotal += Line.size() + Protokoll::LineEnd.size();
    if (!Peer.FInReceive || Peer.FOut.size() > FLimits.MaxUnsent)
        Flush(Peer);
}

void TServer::Flush(TPeer& Peer) {
    if (Peer.FGone || Peer.FFd < 0 || Peer.FOut.empty())
        return;
    if (!(Peer.FWatch & EPOLLOUT))
        WriteSocket(Peer);
    else if (Peer.FOut.size() > FLimits.MaxUnsent)
        Close(Peer, "liest seine Antworten nicht, Verbindung geschlossen");
}

void TServer::WriteSocket(TPeer& Peer) {
    std::size_t done = 0;
    while (done < Peer.FOut.size()) {
        const ssize_t n = ::send(Peer.FFd, Peer.FOut.data() + done, Peer.FOut.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        ConnectionError(Peer, ErrnoText(errno));
        Drop(Peer);
        return;
    }
    const bool wasWaiting = Peer.FWatch & EPOLLOUT;
    if (done > 0) {
        Peer.FOut.erase(0, done);
        FUnsentTotal -= done;
    }
    // The clock is read only when replies are left waiting: they began to
    // wait now, or the peer took some of them.
    if (!Peer.FOut.empty() && (done > 0 || !wasWaiting))
        Peer.FWaitSince = Now();
    if (Peer.FOut.size() > FLimits.MaxUnsent) {
        Close(Peer, "liest seine Antworten nicht, Verbindung geschlossen");
        return;
    }
    // Players are never closed for the others' debts; everyone else is once
    // the budget is spent and the kernel takes no more of their replies.
    if (!Peer.FOut.empty() && FUnsentTotal > FLimits.UnsentBudget && !Joined(Peer)) {
        Close(Peer, "Antwortpuffer aller Verbindungen voll (" + std::to_string(FUnsentTotal >> 10) +
                        " KiB), Verbindung ohne Spieler geschlossen");
        return;
    }
    // While replies wait for the peer to read them, its requests wait too.
    const bool waiting = !Peer.FOut.empty();
    Watch(Peer, waiting ? EPOLLOUT : EPOLLIN);
}

void TServer::Sweep() {
    TReceiveScope scope;
    const std::int64_t now = Now();
    const TLimits& l = FLimits;
    auto due = [now](std::int64_t Limit, std::int64_t Since) { return Limit > 0 && now - Since >= Limit; };
    std::vector<std::pair<TPeer*, std::string>> closing;
    for (auto& [serial, peer] : FByAge) {
        TPeer& p = *peer;
        const bool joined = Joined(p);
        if (!joined && due(l.JoinTimeoutMs, p.FConnectedAt))
            closing.emplace_back(&p, "nicht beigetreten innerhalb von " + Seconds(l.JoinTimeoutMs));
        else if (p.FLineOpen && due(l.LineTimeoutMs, p.FLineSince))
            closing.emplace_back(&p, "Zeile seit " + Seconds(l.LineTimeoutMs) + " unvollständig");
        else if (joined && due(l.IdleTimeoutMs, p.FHeardAt))
            closing.emplace_back(&p, "Spieler seit " + Seconds(l.IdleTimeoutMs) + " still");
        else if (!p.FOut.empty() && due(l.StallTimeoutMs, p.FWaitSince))
            closing.emplace_back(&p, "liest seit " + Seconds(l.StallTimeoutMs) + " keine Antworten");
    }
    for (auto& [peer, reason] : closing)
        if (!peer->FGone)
            Close(*peer, reason + ", Verbindung geschlossen");
}

void TServer::Close(TPeer& Peer, std::string_view Reason) {
    if (Peer.FGone)
        return;
    TReceiveScope scope;
    ConnectionError(Peer, Reason);
    Drop(Peer);
}

void TServer::Release(TPeer& Peer) {
    FUnsentTotal -= Peer.FOut.size();
    Peer.FOut.clear();
    if (Peer.FFd >= 0) {
        ::close(Peer.FFd);
        Peer.FFd = -1;
    }
}

void TServer::Drop(TPeer& Peer) {
    if (Peer.FGone)
        return;
    Peer.FGone = true;
    TReceiveScope scope; // the peer outlives this call
    ClientDisconnected(Peer);
    Release(Peer);
    FByAge.erase(Peer.FSerial);
    auto it = FPeers.find(Peer.Id());
    if (it == FPeers.end() || it->second.get() != &Peer)
        return;
    Graveyard.push_back(std::move(it->second));
    FPeers.erase(it);
}

TPeer& TServer::AttachPeer(const std::string& Address, int Port, std::function<void(std::string_view)> Sink) {
    TPeer& peer = Insert(std::unique_ptr<TPeer>(
        new TPeer(Address + ":" + std::to_string(Port), Port, MaxLine, Now(), FNextSerial++)));
    peer.FSink = std::move(Sink);
    ClientConnected(peer);
    return peer;
}

void TServer::DetachPeer(TPeer& Peer) {
    Drop(Peer);
}

#include "U_Server.h"

#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

// Accepted connections are plain non-blocking descriptors in one epoll set:
// one read and one write per request, no buffering layer between.
class TServer::TListener : public QTcpServer {
public:
    TListener(TServer& Owner, QObject* Parent) : QTcpServer(Parent), FOwner(Owner) {}

protected:
    void incomingConnection(qintptr Fd) override { FOwner.Accept(int(Fd)); }

private:
    TServer& FOwner;
};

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

bool RemotePeer(int Fd, std::string& Address, int& Port) {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(Fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    const QHostAddress host(reinterpret_cast<const sockaddr*>(&sa));
    bool v4 = false;
    const quint32 ip = host.toIPv4Address(&v4); // also for IPv4 peers of a dual-stack socket
    Address = v4 ? QHostAddress(ip).toString().toStdString() : host.toString().toStdString();
    Port = sa.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(&sa)->sin6_port)
                                    : ntohs(reinterpret_cast<const sockaddr_in*>(&sa)->sin_port);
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

} // namespace

TPeer::TPeer(std::string Address, int Port, std::size_t MaxLine)
    : FAddress(std::move(Address)), FPort(Port), FId(FAddress + ":" + std::to_string(Port)), FBuffer(MaxLine) {}

TServer::TServer() : FContext(std::make_unique<QObject>()) {}

TServer::TServer(std::uint16_t Port) : TServer() { Listen(Port); }

void TServer::Listen(std::uint16_t Port) {
    if (FSocket)
        throw TServerError("Der Server hört schon auf Port " + std::to_string(ListeningPort()));
    FSocket = new TListener(*this, FContext.get());
    FSocket->setListenBacklogSize(128); // a whole table may connect at the same moment
    if (!FSocket->listen(QHostAddress::AnyIPv4, Port)) {
        const std::string reason = FSocket->errorString().toStdString();
        delete FSocket;
        FSocket = nullptr;
        throw TServerError("Port " + std::to_string(Port) + " kann nicht geöffnet werden: " + reason);
    }
}

TServer::~TServer() {
    // Closing on shutdown reports no disconnects.
    for (auto& [id, peer] : FPeers)
        Release(*peer);
    FPeers.clear();
    delete FEpollNote; // before its descriptor goes
    if (FEpoll >= 0)
        ::close(FEpoll);
}

std::uint16_t TServer::ListeningPort() const { return FSocket ? FSocket->serverPort() : 0; }

void TServer::Accept(int Fd) {
    std::string address;
    int port = 0;
    if (!RemotePeer(Fd, address, port)) {
        ::close(Fd);
        return;
    }
    const int flags = ::fcntl(Fd, F_GETFL);
    ::fcntl(Fd, F_SETFL, flags | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    auto owned = std::unique_ptr<TPeer>(new TPeer(address, port, MaxLine));
    TPeer* peer = owned.get();
    peer->FFd = Fd;
    if (auto it = FPeers.find(peer->Id()); it != FPeers.end())
        Drop(*it->second); // the same address and port cannot be two live connections: the old one is stale
    FPeers[peer->Id()] = std::move(owned);

    if (FEpoll < 0) {
        FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (FEpoll < 0) {
            ConnectionError(*peer, ErrnoText(errno));
            Drop(*peer);
            return;
        }
        FEpollNote = new QSocketNotifier(qintptr(FEpoll), QSocketNotifier::Read, FContext.get());
        QObject::connect(FEpollNote, &QSocketNotifier::activated, FContext.get(), [this] { Ready(); });
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = peer;
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &ev) != 0) {
        ConnectionError(*peer, ErrnoText(errno));
        Drop(*peer);
        return;
    }
    peer->FWatch = EPOLLIN;
    ClientConnected(*peer);
}

void TServer::Ready() {
    TReceiveScope scope; // a peer dropped while the batch is handled stays valid until its end
    epoll_event events[256];
    const int n = ::epoll_wait(FEpoll, events, 256, 0);
    for (int i = 0; i < n; ++i) {
        TPeer& peer = *static_cast<TPeer*>(events[i].data.ptr);
        if (!peer.FGone && (events[i].events & EPOLLOUT))
            WriteSocket(peer);
        if (!peer.FGone && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && (peer.FWatch & EPOLLIN))
            ReadSocket(peer);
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

void TServer::ReadSocket(TPeer& Peer) {
    TReceiveScope scope;
    while (!Peer.FGone) {
        const ssize_t n = ::recv(Peer.FFd, FReadBuf, sizeof FReadBuf, 0);
        if (n > 0) {
            Receive(Peer, std::string_view(FReadBuf, std::size_t(n)));
            if (std::size_t(n) < sizeof FReadBuf || Peer.FGone || !(Peer.FWatch & EPOLLIN))
                return; // drained, or held back until the peer reads its replies
            continue;
        }
        if (n == 0) {
            Drop(Peer); // closed in order
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            ConnectionError(Peer, ErrnoText(errno));
            Drop(Peer);
        }
        return;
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
    Flush(Peer);
    if (!ok && Peer.FBuffer.Overflowed() && !Peer.FGone) {
        ConnectionError(Peer, "Zeile länger als " + std::to_string(MaxLine) + " Bytes, Verbindung geschlossen");
        Drop(Peer);
    }
}

void TServer::Send(TPeer& Peer, std::string_view Line) {
    if (Peer.FGone)
        return;
    if (Peer.FFd < 0) {
        if (Peer.FSink) {
            FLine.assign(Line);
            FLine.append("\r\n");
            Peer.FSink(FLine);
        }
        return;
    }
    Peer.FOut.append(Line);
    Peer.FOut.append("\r\n");
    if (!Peer.FInReceive || Peer.FOut.size() > MaxUnsent)
        Flush(Peer);
}

void TServer::Flush(TPeer& Peer) {
    if (Peer.FGone || Peer.FFd < 0 || Peer.FOut.empty())
        return;
    if (!(Peer.FWatch & EPOLLOUT))
        WriteSocket(Peer);
    else if (Peer.FOut.size() > MaxUnsent)
        Overfull(Peer);
}

void TServer::Overfull(TPeer& Peer) {
    ConnectionError(Peer, "liest seine Antworten nicht, Verbindung geschlossen");
    Drop(Peer);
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
    Peer.FOut.erase(0, done);
    if (Peer.FOut.size() > MaxUnsent) {
        Overfull(Peer);
        return;
    }
    // While replies wait for the peer to read them, its requests wait too.
    const bool waiting = !Peer.FOut.empty();
    Watch(Peer, waiting ? EPOLLOUT : EPOLLIN);
}

void TServer::SendTo(const std::string& Address, int Port, std::string_view Line) {
    const auto it = FPeers.find(Address + ":" + std::to_string(Port));
    if (it != FPeers.end())
        Send(*it->second, Line);
}

void TServer::Close(TPeer& Peer) { Drop(Peer); }

void TServer::Release(TPeer& Peer) {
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
    auto it = FPeers.find(Peer.Id());
    if (it == FPeers.end() || it->second.get() != &Peer)
        return;
    Graveyard.push_back(std::move(it->second));
    FPeers.erase(it);
}

TPeer& TServer::AttachPeer(const std::string& Address, int Port, std::function<void(std::string_view)> Sink) {
    auto owned = std::unique_ptr<TPeer>(new TPeer(Address, Port, MaxLine));
    TPeer* peer = owned.get();
    peer->FSink = std::move(Sink);
    if (auto it = FPeers.find(peer->Id()); it != FPeers.end())
        Drop(*it->second);
    FPeers[peer->Id()] = std::move(owned);
    ClientConnected(*peer);
    return *peer;
}

void TServer::DetachPeer(TPeer& Peer) { Drop(Peer); }

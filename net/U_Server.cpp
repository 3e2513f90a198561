#include "U_Server.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>
#include <vector>

namespace {

// Dotted IPv4 text, also for IPv4 peers that reach a dual-stack socket.
std::string Ipv4Text(const QHostAddress& Address) {
    bool ok = false;
    const quint32 v4 = Address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString().toStdString() : Address.toString().toStdString();
}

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

} // namespace

TPeer::TPeer(std::string Address, int Port, std::size_t MaxLine)
    : FAddress(std::move(Address)), FPort(Port), FId(FAddress + ":" + std::to_string(Port)), FBuffer(MaxLine) {}

TServer::TServer() : FContext(std::make_unique<QObject>()) {}

TServer::TServer(std::uint16_t Port) : TServer() { Listen(Port); }

void TServer::Listen(std::uint16_t Port) {
    if (FSocket)
        throw TServerError("Der Server hört schon auf Port " + std::to_string(ListeningPort()));
    FSocket = new QTcpServer(FContext.get());
    FSocket->setListenBacklogSize(128); // a whole table may connect at the same moment
    if (!FSocket->listen(QHostAddress::AnyIPv4, Port)) {
        const std::string reason = FSocket->errorString().toStdString();
        delete FSocket;
        FSocket = nullptr;
        throw TServerError("Port " + std::to_string(Port) + " kann nicht geöffnet werden: " +
                           reason);
    }
    QObject::connect(FSocket, &QTcpServer::newConnection, FContext.get(), [this] { Accept(); });
}

TServer::~TServer() {
    // Closing on shutdown reports no disconnects.
    for (auto& [id, peer] : FPeers) {
        if (peer->FSocket) {
            QObject::disconnect(peer->FSocket, nullptr, FContext.get(), nullptr);
            peer->FSocket->abort();
        }
    }
    FPeers.clear();
    // FContext deletes the listening socket and every accepted socket.
}

std::uint16_t TServer::ListeningPort() const { return FSocket ? FSocket->serverPort() : 0; }

void TServer::Accept() {
    while (QTcpSocket* socket = FSocket->nextPendingConnection()) {
        socket->setParent(FContext.get());
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto owned = std::unique_ptr<TPeer>(
            new TPeer(Ipv4Text(socket->peerAddress()), socket->peerPort(), MaxLine));
        TPeer* peer = owned.get();
        peer->FSocket = socket;
        if (auto it = FPeers.find(peer->Id()); it != FPeers.end())
            Drop(*it->second); // the same address and port cannot be two live connections: the old one is stale
        FPeers[peer->Id()] = std::move(owned);
        QObject::connect(socket, &QTcpSocket::readyRead, FContext.get(), [this, peer] { ReadSocket(*peer); });
        QObject::connect(socket, &QTcpSocket::disconnected, FContext.get(), [this, peer] { Drop(*peer); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, FContext.get(),
                         [this, peer](QAbstractSocket::SocketError error) {
                             if (peer->FGone)
                                 return;
                             if (error != QAbstractSocket::RemoteHostClosedError)
                                 ConnectionError(*peer, peer->FSocket->errorString().toStdString());
                             if (peer->FSocket->state() != QAbstractSocket::ConnectedState)
                                 Drop(*peer);
                         });
        ClientConnected(*peer);
    }
}

void TServer::ReadSocket(TPeer& Peer) {
    TReceiveScope scope;
    while (!Peer.FGone) {
        const qint64 n = Peer.FSocket->read(FReadBuf, sizeof FReadBuf);
        if (n <= 0)
            break;
        Receive(Peer, std::string_view(FReadBuf, std::size_t(n)));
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
    if (!ok && Peer.FBuffer.Overflowed()) {
        ConnectionError(Peer, "Zeile länger als " + std::to_string(MaxLine) + " Bytes, Verbindung geschlossen");
        Close(Peer);
    }
}

void TServer::Send(TPeer& Peer, std::string_view Line) {
    if (Peer.FGone)
        return;
    FOut.assign(Line);
    FOut.append("\r\n");
    if (Peer.FSocket) {
        Peer.FSocket->write(FOut.data(), qint64(FOut.size()));
        if (!Peer.FInReceive)
            Flush(Peer);
    } else if (Peer.FSink) {
        Peer.FSink(FOut);
    }
}

void TServer::Flush(TPeer& Peer) {
    // Write at once instead of on the next event-loop pass: one system call per reply batch.
    if (Peer.FSocket && Peer.FSocket->bytesToWrite() > 0)
        Peer.FSocket->flush();
}

void TServer::SendTo(const std::string& Address, int Port, std::string_view Line) {
    const auto it = FPeers.find(Address + ":" + std::to_string(Port));
    if (it != FPeers.end())
        Send(*it->second, Line);
}

void TServer::Close(TPeer& Peer) { Drop(Peer); }

void TServer::Drop(TPeer& Peer) {
    if (Peer.FGone)
        return;
    Peer.FGone = true;
    ClientDisconnected(Peer);
    if (QTcpSocket* socket = Peer.FSocket) {
        QObject::disconnect(socket, nullptr, FContext.get(), nullptr);
        socket->abort();
        socket->deleteLater();
        Peer.FSocket = nullptr;
    }
    auto it = FPeers.find(Peer.Id());
    if (it == FPeers.end() || it->second.get() != &Peer)
        return;
    std::unique_ptr<TPeer> owned = std::move(it->second);
    FPeers.erase(it);
    if (ReceiveDepth > 0)
        Graveyard.push_back(std::move(owned));
}

TPeer& TServer::AttachPeer(const std::string& Address, int Port, std::function<void(std::string_view)> Sink) {
    auto owned = std::unique_ptr<TPeer>(new TPeer(Address, Port, MaxLine));
    TPeer* peer = owned.get();
    peer->FSink = std::move(Sink);
    auto it = FPeers.find(peer->Id());
    if (it != FPeers.end())
        Drop(*it->second);
    FPeers[peer->Id()] = std::move(owned);
    ClientConnected(*peer);
    return *peer;
}

void TServer::DetachPeer(TPeer& Peer) { Drop(Peer); }

// The server's line transport: listens on a TCP port, frames what every
// connection sends into lines and sends reply lines back. It knows nothing
// of the game; connects, disconnects and lines go to virtual operations.
//
// The same operations run without sockets through the in-process twin
// (AttachPeer / Receive / DetachPeer), for tests and fuzzers.
#pragma once

#include "U_LineBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

class QObject;
class QSocketNotifier;
class QTcpServer;

class TServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One accepted connection, named by its remote IPv4 address and port.
class TPeer {
public:
    const std::string& Address() const { return FAddress; }
    int Port() const { return FPort; }
    // Address, ":" and port: the text by which the game knows its players.
    const std::string& Id() const { return FId; }

    // The player slot this connection holds, 0 for none. Kept by the game.
    int Slot = 0;

private:
    friend class TServer;
    TPeer(std::string Address, int Port, std::size_t MaxLine);

    std::string FAddress;
    int FPort;
    std::string FId;
    TLineBuffer FBuffer;
    int FFd = -1;                                // the socket; -1 for in-process peers
    unsigned FWatch = 0;                         // epoll events watched: in, or out while FOut waits
    std::string FOut;                            // replies not yet written
    std::function<void(std::string_view)> FSink; // in-process peers: receives the sent bytes
    bool FGone = false;                          // disconnect already reported
    bool FInReceive = false;                     // replies are written once per chunk
};

class TServer {
public:
    // A line that does not end within this many bytes closes its connection.
    static constexpr std::size_t MaxLine = 4096;
    // A peer that leaves this many bytes of replies unread is closed.
    static constexpr std::size_t MaxUnsent = 1u << 20;

    // Listens on Port of every local IPv4 address; 0 picks a free port.
    // Throws TServerError when the port cannot be opened.
    explicit TServer(std::uint16_t Port);
    // No listening socket yet: only in-process peers until Listen.
    TServer();
    virtual ~TServer();

    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Starts listening on Port of every local IPv4 address; 0 picks a free port.
    // Throws TServerError when the port cannot be opened.
    void Listen(std::uint16_t Port);

    // The port actually listened on (0 without a listening socket).
    std::uint16_t ListeningPort() const;

    // Sends Line and CR LF to the connection with that address and port; nothing when there is none.
    void SendTo(const std::string& Address, int Port, std::string_view Line);
    // Sends Line and CR LF to this connection.
    void Send(TPeer& Peer, std::string_view Line);
    // Closes the connection; ClientDisconnected runs for it first.
    void Close(TPeer& Peer);

    std::size_t ConnectionCount() const { return FPeers.size(); }

    // In-process twin of a connection. Sink gets every byte sent to the peer.
    TPeer& AttachPeer(const std::string& Address, int Port, std::function<void(std::string_view)> Sink);
    void Receive(TPeer& Peer, std::string_view Bytes);
    // The peer closed its end; the reference is invalid afterwards.
    void DetachPeer(TPeer& Peer);

protected:
    virtual void ClientDisconnected(TPeer& Peer) { (void)Peer; }
    virtual void LineReceived(TPeer& Peer, std::string_view Line) {
        (void)Peer;
        (void)Line;
    }
    virtual void ClientConnected(TPeer& Peer) { (void)Peer; }
    // Something went wrong on a connection (reset, overlong line); for the log.
    virtual void ConnectionError(TPeer& Peer, std::string_view Message) {
        (void)Peer;
        (void)Message;
    }

private:
    class TListener;
    void Accept(int Fd);
    void ReadSocket(TPeer& Peer);
    void WriteSocket(TPeer& Peer);
    void Flush(TPeer& Peer);
    void Watch(TPeer& Peer, unsigned Events);
    void Ready();
    void Overfull(TPeer& Peer);
    void Drop(TPeer& Peer);
    void Release(TPeer& Peer);

    std::unique_ptr<QObject> FContext; // parent of the listener and the notifiers
    TListener* FSocket = nullptr;      // owned by FContext
    // All connections share one epoll set, which the event loop watches as a
    // single descriptor: a wake-up costs the same with 1 or 1000 peers.
    int FEpoll = -1;
    QSocketNotifier* FEpollNote = nullptr; // owned by FContext
    std::unordered_map<std::string, std::unique_ptr<TPeer>> FPeers; // by peer id
    std::string FLine;
    char FReadBuf[65536];
};

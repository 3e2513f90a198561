// The server's line transport: listens on a TCP port, frames what every
// connection sends into lines and sends reply lines back. Connects,
// disconnects and lines go to virtual operations; the transport does not
// read the lines. What it needs from the game is one answer per connection,
// Joined(): joined connections are never closed to make room for others or
// for the reply budget, and time out by silence instead of by not joining.
// TPeer::Slot is carried for the game and never read here.
//
// Limits (TLimits) keep hostile or broken peers from costing more than their
// share: a connection cap, time-outs, a cap on a peer's unsent replies and a
// budget over all of them, and a bounded number of lines per peer and
// wake-up, so that one peer that pipelines thousands of requests cannot
// starve the others. Replies still go out in the order of the requests.
//
// The same operations run without sockets through the in-process twin
// (AttachPeer / Receive / DetachPeer), for tests and fuzzers.
#pragma once

#include "U_Kommandozeile.h"
#include "U_LineBuffer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

class QObject;
class QSocketNotifier;
class QTimer;

class TServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One accepted connection, named by its remote IPv4 address and port.
class TPeer {
public:
    int Port() const { return FPort; }
    // Address, ":" and port: the text by which the game knows its players.
    const std::string& Id() const { return FId; }

    // The player slot this connection holds, 0 for none. Kept by the game;
    // the transport asks TServer::Joined instead of reading it.
    int Slot = 0;

private:
    friend class TServer;
    TPeer(std::string Id, int Port, std::size_t MaxLine, std::int64_t Now, std::uint64_t Serial);

    std::string FId;
    int FPort;
    TLineBuffer FBuffer;
    int FFd = -1;                                // the socket; -1 for in-process peers
    unsigned FWatch = 0;                         // epoll events watched: in, or out while FOut waits
    std::string FOut;                            // replies not yet written
    std::function<void(std::string_view)> FSink; // in-process peers: receives the sent bytes
    bool FGone = false;                          // disconnect already reported
    bool FInReceive = false;                     // replies are written once per chunk
    std::uint64_t FSerial;                       // order of arrival, for the cap's oldest first
    std::int64_t FConnectedAt;                   // clock times in ms
    std::int64_t FHeardAt;                       // last bytes received
    std::int64_t FLineSince = 0;                 // first byte of the unfinished line
    bool FLineOpen = false;                      // an unfinished line waits for its end
    std::int64_t FWaitSince = 0;                 // FOut waiting without progress since
};

class TServer {
public:
    // A line that does not end within this many bytes closes its connection.
    static constexpr std::size_t MaxLine = 4096;
    // The kernel's send buffer of each connection (it doubles it for its books).
    static constexpr std::size_t SendBuffer = 64u << 10;

    // Every time-out is in milliseconds; 0 turns it off.
    struct TLimits {
        std::size_t MaxConnections =
            Protokoll::DefaultMaxConnections; // beyond: the oldest not joined goes, or "51 SERVER FULL"
        std::int64_t JoinTimeoutMs = Protokoll::DefaultJoinTimeoutS * 1000; // connected but not joined
        std::int64_t LineTimeoutMs = Protokoll::DefaultLineTimeoutS * 1000; // an unfinished line
        std::int64_t IdleTimeoutMs =
            Protokoll::DefaultIdleTimeoutS * 1000; // a joined peer that sends nothing
        std::int64_t StallTimeoutMs = 10000;       // replies wait and the peer reads none of them
        std::size_t MaxUnsent = 64u << 10;         // a peer's replies not yet taken by the kernel
        std::size_t UnsentBudget = 16u << 20;      // the same over all peers
        int LinesPerRound = 16;                    // lines handled per peer and wake-up
        std::int64_t AcceptPauseMs = 250;          // no descriptor left: accepting rests this long
    };
    // Milliseconds of a monotonic clock.
    using TClock = std::function<std::int64_t()>;

    // Listens on Port of every local IPv4 address; 0 picks a free port.
    // Throws TServerError when the port cannot be opened.
    explicit TServer(std::uint16_t Port);
    // No listening socket yet: only in-process peers until Listen.
    TServer();
    virtual ~TServer();

    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Before Listen. Listen lowers MaxConnections to what the descriptor
    // limit leaves room for.
    void SetLimits(const TLimits& Limits) { FLimits = Limits; }
    const TLimits& Limits() const { return FLimits; }
    // For tests: time without waiting. The default is the steady clock.
    void SetClock(TClock Clock) { FClock = std::move(Clock); }

    // Starts listening on Port of every local IPv4 address; 0 picks a free
    // port. Raises the soft descriptor limit to the hard one first.
    // Throws TServerError when the port cannot be opened.
    void Listen(std::uint16_t Port);

    // What Listen did with the descriptor limit and the cap, for the log.
    const std::string& LimitReport() const { return FLimitReport; }

    // The port actually listened on (0 without a listening socket).
    std::uint16_t ListeningPort() const { return FPort; }

    // Sends Line and the line end to this connection.
    void Send(TPeer& Peer, std::string_view Line);

    std::size_t ConnectionCount() const { return FPeers.size(); }
    // Bytes of replies waiting for all peers.
    std::size_t UnsentTotal() const { return FUnsentTotal; }

    // Closes every connection whose time is up, one log line each. Runs on a
    // timer while listening; tests with their own clock call it directly.
    void Sweep();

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
    // Something went wrong on a connection (reset, overlong line, a limit);
    // the connection is closed right after. For the log.
    virtual void ConnectionError(TPeer& Peer, std::string_view Message) {
        (void)Peer;
        (void)Message;
    }
    // What the transport itself has to say (descriptor limit, refusals); for the log.
    virtual void TransportNotice(std::string_view Message) { (void)Message; }
    // True for a connection the game counts as a player.
    virtual bool Joined(const TPeer& Peer) const {
        (void)Peer;
        return false;
    }

    // The clock of SetClock, or the steady clock: the game's time too.
    std::int64_t Now() const;

private:
    void Adopt(int Fd);
    void AcceptAll();
    void PauseAccepting();
    bool MakeRoom(const std::string& Id);
    void ReadSocket(TPeer& Peer);
    std::size_t Deliver(TPeer& Peer, std::string_view Bytes);
    void NoteBytes(TPeer& Peer, std::string_view Bytes, std::int64_t At);
    void WriteSocket(TPeer& Peer);
    void Flush(TPeer& Peer);
    void Watch(TPeer& Peer, unsigned Events);
    void Ready();
    void Close(TPeer& Peer, std::string_view Reason);
    void Drop(TPeer& Peer);
    void Release(TPeer& Peer);
    TPeer& Insert(std::unique_ptr<TPeer> Owned);

    TLimits FLimits;
    TClock FClock;
    std::unique_ptr<QObject> FContext; // parent of the notifier and the timers
    int FListen = -1;
    std::uint16_t FPort = 0;
    bool FAcceptPaused = false;
    bool FShortOfDescriptors = false; // logged once per episode
    // All connections share one epoll set, which the event loop watches as a
    // single descriptor: a wake-up costs the same with 1 or 1000 peers.
    int FEpoll = -1;
    QSocketNotifier* FEpollNote = nullptr;                          // owned by FContext
    QTimer* FSweepTimer = nullptr;                                  // owned by FContext
    std::unordered_map<std::string, std::unique_ptr<TPeer>> FPeers; // by peer id
    std::map<std::uint64_t, TPeer*> FByAge;                         // by FSerial
    std::uint64_t FNextSerial = 0;
    std::size_t FUnsentTotal = 0;
    std::string FLine;
    std::string FLimitReport;
    char FReadBuf[16384];
};

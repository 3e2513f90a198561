// The server's line transport: listens on a TCP port, frames what every
// connection sends into lines and sends reply lines back. It names each
// connection by a TPeerId and tells its TServerEvents what happened; it does
// not read the lines and knows nothing of players. The one thing it asks the
// game is HoldsPlayer: players are never closed to make room for others or
// for the reply budget, and time out by silence instead of by not joining.
//
// What a connection may cost is TLimits' (U_Grenzen.h): a connection cap,
// time-outs, a cap on a peer's unsent replies and a budget over all of them,
// and a bounded number of lines per peer and wake-up, so that one peer that
// pipelines thousands of requests cannot starve the others. Replies still go
// out in the order of the requests. Per remote address: a cap on its
// connections and a token bucket of new ones; at the global cap the one that
// goes is the oldest connection without a player of the address that holds
// the most of those. Refusals and evictions are logged summarised, at most a
// line a second for each kind. An empty line is no sign of life for the idle
// time-out.
//
// Sockets and timers live in a TSchleife (U_Schleife.h) of the server's own:
// the headless program runs it, a window drives it from its toolkit.
//
// The same path runs without sockets through the in-process twin
// (Attach / Receive / Detach), for tests and fuzzers.
#pragma once

#include "U_Grenzen.h"
#include "U_Schleife.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TWebSite;

class TServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection's name for as long as the server runs: never 0, never reused.
using TPeerId = std::uint64_t;
inline constexpr TPeerId NoPeer = 0;

// What the transport tells its owner. Every call comes from within the
// transport (a read, a sweep, Attach/Receive/Detach); the owner may Send and
// Close from any of them.
class TServerEvents {
public:
    virtual ~TServerEvents() = default;
    virtual void Connected(TPeerId Peer) { (void)Peer; }
    virtual void LineReceived(TPeerId Peer, std::string_view Line) = 0;
    // The connection is gone (closed by either end); after this call the id
    // names nothing.
    virtual void Dropped(TPeerId Peer) { (void)Peer; }
    // Something went wrong on a connection (reset, overlong line, a limit);
    // it is dropped right after. For the log.
    virtual void Error(TPeerId Peer, std::string_view Message) {
        (void)Peer;
        (void)Message;
    }
    // What the transport itself has to say (descriptor limit, refusals); for the log.
    virtual void Notice(std::string_view Message) { (void)Message; }
    // True for a connection the game counts as a player.
    virtual bool HoldsPlayer(TPeerId Peer) const {
        (void)Peer;
        return false;
    }
    // True for a connection the game pushes lines to: it is not timed out for
    // silence or for not joining, and is made room from after the others.
    virtual bool Watches(TPeerId Peer) const {
        (void)Peer;
        return false;
    }
};

class TServer {
public:
    // A line that does not end within this many bytes closes its connection.
    static constexpr std::size_t MaxLine = 4096;
    // The kernel's send buffer of each connection (it doubles it for its books).
    static constexpr std::size_t SendBuffer = 64u << 10;

    using TLimits = ::TLimits;
    // Milliseconds of a monotonic clock.
    using TClock = std::function<std::int64_t()>;

    // No listening socket yet: only in-process peers until Listen.
    explicit TServer(TServerEvents& Events);
    ~TServer();

    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Before Listen. Listen lowers MaxConnections to what the descriptor
    // limit leaves room for.
    void SetLimits(const TLimits& Limits) { FLimits = Limits; }
    const TLimits& Limits() const { return FLimits; }
    // For tests: time without waiting. The default is the steady clock.
    void SetClock(TClock Clock) { FClock = std::move(Clock); }
    // The clock of SetClock, or the steady clock: the game's time too.
    std::int64_t Now() const;

    // Starts listening on Port; 0 picks a free port. Without Addresses on
    // every local address, IPv6 and IPv4 through one socket (IPv4 alone
    // where the system has no IPv6); otherwise on each address given
    // ("::1", "[::1]", "127.0.0.1"), and only there. Raises the soft
    // descriptor limit to the hard one first. Throws TServerError when an
    // address does not read or a port cannot be opened.
    void Listen(std::uint16_t Port, const std::vector<std::string>& Addresses = {});

    // After Listen: also listens on Port for browsers (on the same
    // addresses), serving Site's files and a WebSocket endpoint whose text
    // messages are lines (U_WebSocket.h); such a connection is one like any
    // other, told to the owner once it is a WebSocket. Throws as Listen.
    void ListenWeb(std::uint16_t Port, const std::vector<std::string>& Addresses,
                   std::shared_ptr<const TWebSite> Site);
    // The web port listened on (0 without one).
    std::uint16_t WebPort() const { return FWebPort; }

    // What Listen did with the descriptor limit and the cap, for the log.
    const std::string& LimitReport() const { return FLimitReport; }
    // Where Listen listens ("[::]:3000 (IPv6 und IPv4)"), for the log.
    const std::string& ListenReport() const { return FListenReport; }
    // The port actually listened on (0 without a listening socket).
    std::uint16_t ListeningPort() const { return FPort; }

    // The loop the sockets and timers live in.
    TSchleife& Loop() { return FLoop; }

    // Sends Line and the line end to the connection; nothing for a gone one.
    void Send(TPeerId Peer, std::string_view Line);
    // Like Send while nothing waits for the peer; while something does, Line
    // takes the peer's one replaceable slot, written after what waits: a
    // peer that falls behind gets only the newest of such lines.
    void SendLatest(TPeerId Peer, std::string_view Line);
    // Bytes waiting for the peer (the slot included).
    std::size_t Unsent(TPeerId Peer) const;
    // Between Cork and Uncork sent lines only collect, so that each
    // connection's lines of one moment leave in one write at Uncork. Corks
    // nest: the lines leave at the outermost Uncork.
    void Cork() { ++FCorks; }
    void Uncork();
    // From LineReceived: the reply to this line comes later, and the peer's
    // next lines wait until Resume, so that its replies stay in order. Its
    // socket is not read meanwhile. False for an in-process peer, which
    // cannot wait: it gets its reply at once.
    bool Hold(TPeerId Peer);
    // The held line is answered: the peer's lines go on, from its next turn.
    void Resume(TPeerId Peer);
    // Closes the connection with Reason in its error line.
    void Close(TPeerId Peer, std::string_view Reason);

    // Address, ":" and port, an IPv6 address in brackets ("[::1]:4000"; an
    // IPv4 address mapped into IPv6 reads as IPv4): the text by which logs
    // and the game know a connection; empty for an id that names nothing.
    const std::string& Name(TPeerId Peer) const;
    // The remote address alone.
    const std::string& Address(TPeerId Peer) const;
    // What the per-address limits count the peer under (Grenzen::AddressKey).
    const std::string& AddressKey(TPeerId Peer) const;
    bool Has(TPeerId Peer) const { return FPeers.count(Peer) != 0; }

    std::size_t ConnectionCount() const { return FPeers.size(); }
    // Every live connection's id.
    std::vector<TPeerId> Peers() const;
    // Bytes of replies waiting for all peers.
    std::size_t UnsentTotal() const { return FUnsentTotal; }

    // Closes every connection whose time is up, one log line each, and writes
    // the summaries that are due. Runs on the loop's timer while listening;
    // tests with their own clock call it directly.
    void Sweep();

    // One attempt that counts against the peer's address as a new connection
    // does (a wrong secret); false when the address has none left.
    bool Spend(TPeerId Peer);

    // In-process twin of a connection. Sink gets every byte sent to the peer.
    // A live peer of the same address and port is stale and dropped first.
    TPeerId Attach(const std::string& Address, int Port, std::function<void(std::string_view)> Sink);
    // Bytes from the peer, handled at once and whole.
    void Receive(TPeerId Peer, std::string_view Bytes);
    // The peer closed its end.
    void Detach(TPeerId Peer);

    struct TPeer; // one connection, kept in U_Server.cpp

private:
    struct TListener;
    class TBacklogSource;
    class TScope;
    friend struct TPeer;

    TPeer* Find(TPeerId Peer) const;
    void OpenListener(std::uint16_t& Port, const std::string& Address, bool Web = false);
    void Adopt(int Fd, bool Web);
    void AcceptAll(int Listener, bool Web);
    bool ReadWeb(TPeer& Peer, std::string_view Bytes, std::string& Lines);
    void Refill(TPeer& Peer);
    bool Readdress(TPeer& Peer, const std::string& Address);
    void PauseAccepting();
    void WatchListeners(bool On);
    bool MakeRoom();
    void PeerReady(TPeer& Peer, unsigned Events);
    void Turn(TPeer& Peer);
    void ReadSocket(TPeer& Peer);
    std::size_t Deliver(TPeer& Peer, std::string_view Bytes, bool Whole);
    void NoteBytes(TPeer& Peer, std::string_view Bytes, bool Heard, std::int64_t At);
    void WriteSocket(TPeer& Peer);
    void Flush(TPeer& Peer);
    void Watch(TPeer& Peer, unsigned Events);
    void Postpone(TPeer& Peer);
    void WalkBacklog();
    void CloseNow(TPeer& Peer, std::string_view Reason);
    void Drop(TPeer& Peer);
    void Release(TPeer& Peer);
    void Bury(std::unique_ptr<TPeer> Peer);
    TPeer& Insert(std::unique_ptr<TPeer> Owned);
    bool AdmitAddress(int Fd, const std::string& Address);
    void Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What);
    void FlushTallies();

    // What the transport knows of one remote address.
    struct TAddressState {
        std::size_t Connections = 0;
        Grenzen::TBucket Bucket; // new connections
    };
    struct TTallies {
        Grenzen::TTally Evicted, TooFast, TooMany, Full;
    };

    TServerEvents& FEvents;
    TLimits FLimits;
    TClock FClock;
    TSchleife FLoop;
    std::vector<std::unique_ptr<TListener>> FListeners;
    std::uint16_t FPort = 0;
    std::uint16_t FWebPort = 0;
    std::shared_ptr<const TWebSite> FWebSite;
    bool FAcceptPaused = false;
    bool FShortOfDescriptors = false; // logged once per episode
    TSchleife::TTimerId FSweepTimer = 0;
    // Readable while a peer holds lines it had no turn for: they need no
    // new bytes, so nothing else would wake the loop for them.
    int FBacklogFd = -1;
    std::unique_ptr<TBacklogSource> FBacklogSource;
    std::unordered_map<TPeerId, std::unique_ptr<TPeer>> FPeers; // by id
    std::map<TPeerId, TPeer*> FByAge;                           // ids grow with age
    std::unordered_map<std::string, TPeerId> FByName;
    std::unordered_map<std::string, TAddressState> FAddresses;
    TTallies FTallies;
    std::vector<TPeerId> FBacklog;     // peers whose buffer holds lines not yet handled
    int FCorks = 0;                    // Cork calls not yet uncorked
    std::vector<TPeerId> FCorkedPeers; // lines collected while corked
    // Peers dropped while something still holds them (a handler, the rest of
    // the loop's batch) wait here; cleared once nothing can.
    std::vector<std::unique_ptr<TPeer>> FGraveyard;
    int FDepth = 0;               // TScopes open
    bool FBurialDeferred = false; // the loop clears FGraveyard after its batch
    TPeerId FNextId = 1;
    TPeer* FCurrent = nullptr; // the peer whose line is being handled
    std::size_t FUnsentTotal = 0;
    std::string FLine;
    std::string FLimitReport;
    std::string FListenReport;
    char FReadBuf[16384];
};

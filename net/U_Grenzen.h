// What the transport allows a connection: pure functions of a peer's times
// and counts, so the rules read and test without a socket. The transport
// asks them and acts; they decide nothing else.
#pragma once

#include "U_Kommandozeile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Every time-out is in milliseconds; 0 turns it off.
struct TLimits {
    std::size_t MaxConnections =
        Protokoll::DefaultMaxConnections; // beyond: the oldest not joined goes, or "51 SERVER FULL"
    std::int64_t JoinTimeoutMs = Protokoll::DefaultJoinTimeoutS * 1000; // connected but not joined
    std::int64_t LineTimeoutMs = Protokoll::DefaultLineTimeoutS * 1000; // an unfinished line
    std::int64_t IdleTimeoutMs = Protokoll::DefaultIdleTimeoutS * 1000; // a joined peer that sends nothing
    std::int64_t StallTimeoutMs = 10000;  // replies wait and the peer reads none of them
    std::size_t MaxUnsent = 64u << 10;    // a peer's replies not yet taken by the kernel
    std::size_t UnsentBudget = 16u << 20; // the same over all peers
    int LinesPerRound = 16;               // lines handled per peer and wake-up
    std::int64_t AcceptPauseMs = 250;     // no descriptor left: accepting rests this long
    // For the game, not the transport: subscribed connections without a
    // player; they count as connections too.
    std::int64_t MaxSpectators = Protokoll::DefaultMaxSpectators;
    // Per remote address, 0 off. Loopback addresses are held to them only
    // when the Loopback... switch says so (the option was given explicitly).
    std::size_t MaxConnectionsPerAddress = Protokoll::DefaultMaxConnectionsPerAddress;
    double ConnectRatePerAddress = double(Protokoll::DefaultConnectRatePerAddress); // a second
    double ConnectBurstPerAddress = 2.0 * double(Protokoll::DefaultConnectRatePerAddress);
    bool LoopbackConnectionsLimited = false;
    bool LoopbackRateLimited = false;
};

// A connection's clock times (ms) and state as the time-outs read them.
struct TPeerTimes {
    std::int64_t ConnectedAt = 0;
    std::int64_t HeardAt = 0;   // last bytes received
    bool LineOpen = false;      // an unfinished line waits for its end
    std::int64_t LineSince = 0; // its first byte
    bool RepliesWait = false;   // replies wait for the peer to read them
    std::int64_t WaitSince = 0; // waiting without progress since
    bool Joined = false;        // the game counts the peer as a player
    bool Watching = false;      // the game pushes to it: it need neither join nor speak
};

namespace Grenzen {

// Why the connection's time is up at Now ("nicht beigetreten innerhalb von
// 3 s"), or none. A player times out by silence, anyone else by not joining,
// unless it is watching (what it reads is pushed to it); an unfinished line
// and unread replies time out for everyone.
std::optional<std::string> TimeUp(const TLimits& Limits, const TPeerTimes& Peer, std::int64_t Now);

// The earliest clock time at which TimeUp can change its answer for this
// peer without new bytes, replies or a join; INT64_MAX for never.
std::int64_t NextTimeUp(const TLimits& Limits, const TPeerTimes& Peer);

// How often the time-outs are looked at: close on time within a quarter of
// the shortest one, at most every 10 ms and at least every 250 ms.
std::int64_t SweepIntervalMs(const TLimits& Limits);

// What a new connection gets when Count are open and the cap is reached or
// not: taken, taken after the oldest one without a player is closed, or
// refused ("51 SERVER FULL") when every connection is a player.
enum class TAdmission { Take, EvictOldest, Refuse };
TAdmission Admit(const TLimits& Limits, std::size_t Count, bool AnyWithoutPlayer);

// A peer's unsent replies passed its own cap.
bool OverUnsent(const TLimits& Limits, std::size_t Unsent);
// Unsent replies over all peers passed the budget, and this peer (with
// replies waiting) is one that may be closed for it: never a player.
bool OverBudget(const TLimits& Limits, std::size_t UnsentTotal, bool Waiting, bool Joined);
// More requests of this peer may be handled in this wake-up.
bool MayHandle(const TLimits& Limits, int LinesHandled, std::size_t Unsent);

// The connection cap under a descriptor limit: Reserved descriptors stay
// free for the course, the log and the event loop.
struct TDescriptorCap {
    std::size_t MaxConnections;
    bool Lowered; // the cap asked for did not fit (or was 0: as many as fit)
};
TDescriptorCap CapForDescriptors(std::size_t Asked, std::uint64_t DescriptorLimit, std::size_t Reserved);

// "3 s", "0.25 s": time-outs as the log names them.
std::string Seconds(std::int64_t Ms);

// 127.0.0.0/8 and ::1, as the transport names addresses.
bool IsLoopback(std::string_view Address);

// What every per-address limit counts: an IPv4 address as it is, an IPv6
// address by its /64 ("2001:db8:1:2::/64"), since one host is given a whole
// /64 and could otherwise take a new address for every connection. ::1 and
// anything that does not read as an address stay as they are; an
// IPv4-mapped address is its IPv4 address.
std::string AddressKey(std::string_view Address);

// A token bucket: at most Burst tokens, Rate tokens back a second. A fresh
// bucket is full.
struct TBucket {
    double Tokens = -1.0; // below 0: never used, full
    std::int64_t At = 0;  // clock time of Tokens
};
// Takes one token; false when there is none. Rate 0: no limit, always true.
bool Take(TBucket& Bucket, double Rate, double Burst, std::int64_t Now);
// Whether the bucket is full again (it may be forgotten).
bool Full(const TBucket& Bucket, double Rate, double Burst, std::int64_t Now);

// What a new connection from an address gets, with Count connections open
// from it already and its bucket of new connections.
enum class TAddressAdmission { Take, TooFast, TooMany };
TAddressAdmission AdmitFromAddress(const TLimits& Limits, bool Loopback, std::size_t Count, TBucket& Bucket,
                                   std::int64_t Now);

// Log lines of one kind, summarised: the first at once, then at most one a
// second with how many came since and the address most of them came from.
class TTally {
public:
    // One more event from Address; the line to log now, if one is due.
    std::optional<std::string> Add(std::string_view Address, std::int64_t Now, std::string_view What);
    // The summary of the events since the last line, once a second has passed.
    std::optional<std::string> Due(std::int64_t Now, std::string_view What);

private:
    static constexpr std::size_t MaxAddresses = 256; // beyond, only counted
    std::int64_t FLastLine = INT64_MIN;
    std::size_t FCount = 0;
    std::unordered_map<std::string, std::size_t> FByAddress;
};

} // namespace Grenzen

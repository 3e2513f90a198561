/*
 * Decides when a connection is timed out, admitted, refused or throttled, and condenses repeated
 * log events into summary lines. The callers pass in the clock time and counts, and nothing here
 * reads a clock or touches a socket. TimeUp and NextTimeUp share the same conditions and must
 * change together. The address rules rest on token buckets that the caller owns and these
 * functions update, while TTally keeps its own counts between calls.
 */
#include "U_Grenzen.h"
#include "U_Sprache.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace Grenzen {

namespace {

// Reaching the limit exactly counts as due, which matches the moment At returns; a limit of 0 is
// never due.
bool Due(std::int64_t Limit, std::int64_t Since, std::int64_t Now) {
    return Limit > 0 && Now - Since >= Limit;
}

// INT64_MAX for a limit that is off lets callers combine results with std::min without a special
// case.
std::int64_t At(std::int64_t Limit, std::int64_t Since) {
    return Limit > 0 ? Since + Limit : INT64_MAX;
}

} // namespace

std::optional<std::string> TimeUp(const TLimits& Limits, const TPeerTimes& Peer, std::int64_t Now) {
    // The first rule that matches supplies the reason, so the order of these checks decides what
    // the log says when several limits have run out.
    if (!Peer.Joined && !Peer.Watching && Due(Limits.JoinTimeoutMs, Peer.ConnectedAt, Now))
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "nicht beigetreten innerhalb von %1"),
                                     {Seconds(Limits.JoinTimeoutMs)});
    if (Peer.LineOpen && Due(Limits.LineTimeoutMs, Peer.LineSince, Now))
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Zeile seit %1 unvollständig"),
                                     {Seconds(Limits.LineTimeoutMs)});
    if (Peer.Joined && !Peer.Watching && Due(Limits.IdleTimeoutMs, Peer.HeardAt, Now))
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "Spieler seit %1 still"),
                                     {Seconds(Limits.IdleTimeoutMs)});
    if (Peer.RepliesWait && Due(Limits.StallTimeoutMs, Peer.WaitSince, Now))
        return Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "liest seit %1 keine Antworten"),
                                     {Seconds(Limits.StallTimeoutMs)});
    return std::nullopt;
}

// Mirrors the conditions of TimeUp. The result may already lie in the past when a limit has run
// out.
std::int64_t NextTimeUp(const TLimits& Limits, const TPeerTimes& Peer) {
    std::int64_t next = Peer.Watching ? INT64_MAX
                        : Peer.Joined ? At(Limits.IdleTimeoutMs, Peer.HeardAt)
                                      : At(Limits.JoinTimeoutMs, Peer.ConnectedAt);
    if (Peer.LineOpen)
        next = std::min(next, At(Limits.LineTimeoutMs, Peer.LineSince));
    if (Peer.RepliesWait)
        next = std::min(next, At(Limits.StallTimeoutMs, Peer.WaitSince));
    return next;
}

std::int64_t SweepIntervalMs(const TLimits& Limits) {
    std::int64_t shortest = 1000;
    for (const std::int64_t t :
         {Limits.JoinTimeoutMs, Limits.LineTimeoutMs, Limits.IdleTimeoutMs, Limits.StallTimeoutMs})
        if (t > 0)
            shortest = std::min(shortest, t);
    // With every limit at 1000 ms or more this gives 250; a shortest limit of 200 gives 50, and
    // one of 20 gives 5, raised to 10.
    return std::clamp<std::int64_t>(shortest / 4, 10, 250);
}

// Count excludes the newcomer: with a cap of 100, 99 open connections still take one more, and 100
// call for an eviction or a refusal.
TAdmission Admit(const TLimits& Limits, std::size_t Count, bool AnyWithoutPlayer) {
    if (Limits.MaxConnections == 0 || Count < Limits.MaxConnections)
        return TAdmission::Take;
    return AnyWithoutPlayer ? TAdmission::EvictOldest : TAdmission::Refuse;
}

bool OverUnsent(const TLimits& Limits, std::size_t Unsent) {
    return Unsent > Limits.MaxUnsent;
}

bool OverBudget(const TLimits& Limits, std::size_t UnsentTotal, bool Waiting, bool Joined) {
    return Waiting && !Joined && UnsentTotal > Limits.UnsentBudget;
}

// Stopping at half of MaxUnsent leaves room for the reply to the last line handled before
// OverUnsent applies: 32 KiB of the default 64.
bool MayHandle(const TLimits& Limits, int LinesHandled, std::size_t Unsent) {
    return LinesHandled < Limits.LinesPerRound && Unsent < Limits.MaxUnsent / 2;
}

TDescriptorCap CapForDescriptors(std::size_t Asked, std::uint64_t DescriptorLimit, std::size_t Reserved) {
    const std::size_t room =
        DescriptorLimit > Reserved * 2 ? std::size_t(DescriptorLimit) - Reserved : Reserved;
    // Asked 0 means as many as fit, so it also takes room and reports Lowered. A limit of 1024
    // with 32 reserved gives 992.
    if (Asked == 0 || Asked > room)
        return {room, true};
    return {Asked, false};
}

std::string Seconds(std::int64_t Ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(Ms) / 1000.0);
    return text;
}

bool IsLoopback(std::string_view Address) {
    return Address.rfind("127.", 0) == 0 || Address == "::1";
}

std::string AddressKey(std::string_view Address) {
    // The length check keeps the copy below inside text, whose zeroed tail ends the string for
    // inet_pton.
    if (Address.find(':') == std::string_view::npos || Address == "::1" || Address.size() >= INET6_ADDRSTRLEN)
        return std::string(Address);
    char text[INET6_ADDRSTRLEN + 4] = {};
    Address.copy(text, Address.size());
    in6_addr a{};
    if (::inet_pton(AF_INET6, text, &a) != 1)
        return std::string(Address);
    // The last four bytes hold the IPv4 address, so a mapped peer shares its key with the same
    // host connecting over plain IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        ::inet_ntop(AF_INET, &a.s6_addr[12], text, sizeof text);
        return text;
    }
    for (int i = 8; i < 16; ++i)
        a.s6_addr[i] = 0;
    ::inet_ntop(AF_INET6, &a, text, sizeof text);
    return std::string(text) + "/64";
}

namespace {

// Computes the level without storing it, so Full can ask without changing the bucket. At rate 2
// and burst 4, 1 token becomes 2 after 500 ms. A clock that steps back adds nothing.
double Refilled(const TBucket& Bucket, double Rate, double Burst, std::int64_t Now) {
    if (Bucket.Tokens < 0.0)
        return Burst;
    const double elapsed = double(std::max<std::int64_t>(Now - Bucket.At, 0)) / 1000.0;
    return std::min(Burst, Bucket.Tokens + elapsed * Rate);
}

} // namespace

bool Take(TBucket& Bucket, double Rate, double Burst, std::int64_t Now) {
    if (Rate <= 0.0)
        return true;
    const double tokens = Refilled(Bucket, Rate, Burst, Now);
    Bucket.At = Now;
    if (tokens < 1.0) {
        // The fraction is stored along with the new time; otherwise frequent refused attempts
        // would lose their refill and never reach a whole token.
        Bucket.Tokens = tokens;
        return false;
    }
    Bucket.Tokens = tokens - 1.0;
    return true;
}

bool Full(const TBucket& Bucket, double Rate, double Burst, std::int64_t Now) {
    return Rate <= 0.0 || Refilled(Bucket, Rate, Burst, Now) >= Burst;
}

TAddressAdmission AdmitFromAddress(const TLimits& Limits, bool Loopback, std::size_t Count, TBucket& Bucket,
                                   std::int64_t Now) {
    // An exempt loopback address skips Take, leaving its bucket untouched. For others the token is
    // spent before the count is checked, so a TooMany refusal costs one as well.
    if ((!Loopback || Limits.LoopbackRateLimited) &&
        !Take(Bucket, Limits.ConnectRatePerAddress, Limits.ConnectBurstPerAddress, Now))
        return TAddressAdmission::TooFast;
    if ((!Loopback || Limits.LoopbackConnectionsLimited) && Limits.MaxConnectionsPerAddress > 0 &&
        Count >= Limits.MaxConnectionsPerAddress)
        return TAddressAdmission::TooMany;
    return TAddressAdmission::Take;
}

std::optional<std::string> TTally::Add(std::string_view Address, std::int64_t Now, std::string_view What) {
    // The INT64_MIN test comes first because subtracting it from a clock time would overflow.
    if (FLastLine == INT64_MIN || Now - FLastLine >= 1000) {
        // An event after a quiet second is logged alone and not counted. With events already
        // waiting, it joins them and Due writes the summary.
        if (FCount == 0) {
            FLastLine = Now;
            return std::string(What) + " (" + std::string(Address) + ")";
        }
    }
    ++FCount;
    if (auto it = FByAddress.find(std::string(Address)); it != FByAddress.end())
        ++it->second;
    else if (FByAddress.size() < MaxAddresses)
        FByAddress.emplace(std::string(Address), 1);
    return Due(Now, What);
}

std::optional<std::string> TTally::Due(std::int64_t Now, std::string_view What) {
    // A count above 0 implies that Add has set FLastLine, so testing FCount first keeps the
    // subtraction away from INT64_MIN.
    if (FCount == 0 || Now - FLastLine < 1000)
        return std::nullopt;
    const auto worst = std::max_element(FByAddress.begin(), FByAddress.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    std::string line = std::string(What) + ": " + std::to_string(FCount) + " in " +
                       Seconds(FLastLine == INT64_MIN ? 0 : Now - FLastLine);
    if (worst != FByAddress.end())
        line += Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", ", die meisten von %1 (%2)"),
                                      {worst->first, std::to_string(worst->second)});
    // The next second starts at this line. Events at 0, 300 and 600 ms give one line at once and,
    // when asked at 1000, a summary of 2 in 1 s.
    FLastLine = Now;
    FCount = 0;
    FByAddress.clear();
    return line;
}

} // namespace Grenzen

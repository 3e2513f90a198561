#include "U_Grenzen.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Grenzen {

namespace {

bool Due(std::int64_t Limit, std::int64_t Since, std::int64_t Now) {
    return Limit > 0 && Now - Since >= Limit;
}

std::int64_t At(std::int64_t Limit, std::int64_t Since) {
    return Limit > 0 ? Since + Limit : INT64_MAX;
}

} // namespace

std::optional<std::string> TimeUp(const TLimits& Limits, const TPeerTimes& Peer, std::int64_t Now) {
    if (!Peer.Joined && !Peer.Watching && Due(Limits.JoinTimeoutMs, Peer.ConnectedAt, Now))
        return "nicht beigetreten innerhalb von " + Seconds(Limits.JoinTimeoutMs);
    if (Peer.LineOpen && Due(Limits.LineTimeoutMs, Peer.LineSince, Now))
        return "Zeile seit " + Seconds(Limits.LineTimeoutMs) + " unvollständig";
    if (Peer.Joined && !Peer.Watching && Due(Limits.IdleTimeoutMs, Peer.HeardAt, Now))
        return "Spieler seit " + Seconds(Limits.IdleTimeoutMs) + " still";
    if (Peer.RepliesWait && Due(Limits.StallTimeoutMs, Peer.WaitSince, Now))
        return "liest seit " + Seconds(Limits.StallTimeoutMs) + " keine Antworten";
    return std::nullopt;
}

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
    return std::clamp<std::int64_t>(shortest / 4, 10, 250);
}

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

bool MayHandle(const TLimits& Limits, int LinesHandled, std::size_t Unsent) {
    return LinesHandled < Limits.LinesPerRound && Unsent < Limits.MaxUnsent / 2;
}

TDescriptorCap CapForDescriptors(std::size_t Asked, std::uint64_t DescriptorLimit, std::size_t Reserved) {
    const std::size_t room =
        DescriptorLimit > Reserved * 2 ? std::size_t(DescriptorLimit) - Reserved : Reserved;
    if (Asked == 0 || Asked > room)
        return {room, true};
    return {Asked, false};
}

std::string Seconds(std::int64_t Ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(Ms) / 1000.0);
    return text;
}

} // namespace Grenzen

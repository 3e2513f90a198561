/*
 * Builds the wire lines from the player table once a step and sends subscribers what changed.
 * BuildLists fills FBuilt, StepLines compares it with FPushed and sends the differing lines, and
 * positions go through the pair FNextPositions and FPositions in the same way. FPushed and
 * FPositions are also what Refresh sends to a newcomer, so they must match what the other
 * subscribers already have. Add has to run before Refresh, because it rebuilds both after steps
 * that had no audience.
 */
#include "U_Abo.h"

#include "U_Bewegung.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

using namespace Protokoll;

namespace {

char BallState(const TPlayer& P, bool Playing) {
    if (P.Finished()) // a lifted ball is told from a holed one by its pixel
        return BallHoled;
    // A ball at rest that has not been given its shot back falls through and is reported as
    // waiting.
    if (!P.CanShoot && RollsAtSpeed(P.Speed))
        return BallRolls;
    return Playing && P.CanShoot ? BallMayShoot : BallWaits;
}

} // namespace

TAbo::TAbo(TServer& Server) : FServer(Server) {
    // In the order of the enum, since the index picks the list. BuildLists cuts each line back to
    // its first two or three characters, so a code has to be two digits.
    const int codes[Lists] = {CodePushPlayers, CodePushColors, CodePushShots,
                              CodePushBalls,   CodePushRound,  CodePushSpectators};
    for (int i = 0; i < Lists; ++i)
        AppendInteger(FPushed[std::size_t(i)], codes[i]);
    FPushed[Round] += " ";
    FPushed[Round] += RoundWaiting;
    FPushed[Spectators] += " 0";
    FPositions = "30 0";
    FBuilt = FPushed;
}

void TAbo::Add(TPeerId Peer, std::string_view Name, const TPlayerTable& Table, std::string_view RoundWord,
               int SpectatorCount) {
    if (FStale) {
        BuildLists(Table, RoundWord, SpectatorCount);
        FPushed = FBuilt;
        BuildPositions(Table);
        FPositions.swap(FNextPositions);
        FStale = false;
    }
    // A repeated subscription reuses the entry; Behind can be cleared because the caller's Refresh
    // brings the whole table.
    TSubscriber& s = FSubscribers[Peer];
    s.Name = Name;
    s.Behind = false;
}

void TAbo::Forget(TPeerId Peer) {
    FSubscribers.erase(Peer);
    FChatAt.erase(Peer);
}

// The view points into the stored entry: it ends with Forget or another Add for the same peer.
std::string_view TAbo::Name(TPeerId Peer) const {
    const auto it = FSubscribers.find(Peer);
    return it == FSubscribers.end() ? std::string_view() : std::string_view(it->second.Name);
}

void TAbo::BuildLists(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount) {
    const bool playing = RoundWord == RoundPlaying;
    for (int i = Players; i <= Balls; ++i)
        FBuilt[std::size_t(i)].resize(2); // the code stays
    // Empty slots are skipped in all four lists and in the position line alike, so the nth entry
    // of each is the same player: with slots 1 and 3 occupied, the second entry is slot 3.
    for (int slot = 1; slot <= MaxPlayers; ++slot) {
        const TPlayer& p = Table[std::size_t(slot)];
        if (!p.Occupied())
            continue;
        FBuilt[Players] += ' ';
        FBuilt[Players] += p.Name;
        FBuilt[Colors] += ' ';
        FBuilt[Colors] += p.Color;
        FBuilt[Shots] += ' ';
        AppendInteger(FBuilt[Shots], p.Shots);
        FBuilt[Balls] += ' ';
        FBuilt[Balls] += BallState(p, playing);
    }
    FBuilt[Round].resize(3);
    FBuilt[Round] += RoundWord;
    FBuilt[Spectators].resize(3);
    AppendInteger(FBuilt[Spectators], SpectatorCount);
}

// True when the balls are not where the last line put them.
bool TAbo::BuildPositions(const TPlayerTable& Table) {
    ++FPositionBuilds;
    FNextPositions.assign("30 ");
    AppendInteger(FNextPositions, FStep);
    const std::size_t head = FNextPositions.size();
    for (int slot = 1; slot <= MaxPlayers; ++slot) {
        const TPlayer& p = Table[std::size_t(slot)];
        if (!p.Occupied())
            continue;
        FNextPositions += ' ';
        AppendCents(FNextPositions, p.Pos.X);
        FNextPositions += ',';
        AppendCents(FNextPositions, p.Pos.Y);
    }
    // The step number is left out of the comparison, as it differs every time. In "30 17
    // 12.50,3.00" the search from index 3 finds the space at 5, and " 12.50,3.00" is compared.
    // Without players there is no such space and both sides are empty.
    const std::size_t oldHead = FPositions.find(' ', 3);
    const std::string_view before =
        oldHead == std::string::npos ? std::string_view() : std::string_view(FPositions).substr(oldHead);
    return before != std::string_view(FNextPositions).substr(head);
}

void TAbo::Step(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount) {
    ++FStep;
    if (FSubscribers.empty()) {
        FStale = true;
        FBallsDue = false;
        return;
    }
    // One write a subscriber for the step's lines.
    FServer.Cork();
    StepLines(Table, RoundWord, SpectatorCount);
    FServer.Uncork();
}

void TAbo::StepLines(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount) {
    // Before the new lists are built: a recovering subscriber gets the last step's table, and this
    // step's differences then apply to it as to the others.
    CatchUp();
    BuildLists(Table, RoundWord, SpectatorCount);
    for (int i = 0; i < Lists; ++i) {
        const std::size_t k = std::size_t(i);
        if (FBuilt[k] == FPushed[k] && !(i == Balls && FBallsDue))
            continue;
        // Stored before sending, so a subscriber that has this line dropped finds it in its later
        // refresh.
        FPushed[k] = FBuilt[k];
        PushEvent(FPushed[k]);
    }
    FBallsDue = false;
    if (!BuildPositions(Table))
        return;
    FPositions.swap(FNextPositions);
    for (const TPeerId peer : Snapshot())
        if (const TSubscriber* s = Find(peer); s && !s->Behind)
            FServer.SendLatest(peer, FPositions);
}

// A send may close a connection, and its subscription goes with it: the
// loops walk a copy of the ids.
const std::vector<TPeerId>& TAbo::Snapshot() {
    // The walks share this one buffer, so a loop over it must not call anything that takes another
    // snapshot.
    FIds.clear();
    for (const auto& [peer, s] : FSubscribers)
        FIds.push_back(peer);
    return FIds;
}

TAbo::TSubscriber* TAbo::Find(TPeerId Peer) {
    const auto it = FSubscribers.find(Peer);
    return it == FSubscribers.end() ? nullptr : &it->second;
}

void TAbo::PushEvent(const std::string& Line) {
    for (const TPeerId peer : Snapshot()) {
        TSubscriber* s = Find(peer);
        if (!s || s->Behind)
            continue;
        // With 16000 bytes waiting, a line of 500 would pass 16384 and is dropped; recovery starts
        // at 4096. A dropped chat line is not repeated, since Refresh sends only the table.
        if (FServer.Unsent(peer) + Line.size() > EventBacklog) {
            s->Behind = true;
            continue;
        }
        FServer.Send(peer, Line);
    }
}

// A subscriber that fell behind and has caught up gets the whole table.
void TAbo::CatchUp() {
    for (const TPeerId peer : Snapshot())
        if (TSubscriber* s = Find(peer); s && s->Behind && FServer.Unsent(peer) <= EventBacklog / 4) {
            // Cleared before Refresh, whose sends may erase the entry s points to.
            s->Behind = false;
            Refresh(peer, true);
        }
}

void TAbo::Refresh(TPeerId Peer, bool Behind) {
    if (Behind)
        FServer.Send(Peer, PushRefresh);
    for (const std::string& line : FPushed)
        FServer.Send(Peer, line);
    FServer.Send(Peer, FPositions);
}

void TAbo::Chat(std::string_view Name, bool Spectator, std::string_view Text) {
    FLine.assign(Spectator ? "37 " : "36 ");
    FLine.append(Name);
    FLine.push_back(' ');
    FLine.append(Text);
    PushEvent(FLine);
}

bool TAbo::MayChat(TPeerId Peer, std::int64_t Now) {
    const auto [it, fresh] = FChatAt.try_emplace(Peer, Now);
    if (fresh)
        return true;
    // A refused line leaves the clock alone, so trying too early does not lengthen the wait.
    if (Now - it->second < ChatIntervalMs)
        return false;
    it->second = Now;
    return true;
}

#include "U_Abo.h"

#include "U_Bewegung.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

using namespace Protokoll;

static_assert(BallEntryMayShoot == BallMayShoot && BallEntryRolls == BallRolls &&
              BallEntryHoled == BallHoled && BallEntryWaits == BallWaits);

TAbo::TAbo(TServer& Server) : FServer(Server) {
    const int codes[Lists] = {CodePushPlayers, CodePushColors,     CodePushShots, CodePushBalls,
                              CodePushRound,   CodePushSpectators, CodePushSlots};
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
        for (int slot = 1; slot <= MaxPlayers; ++slot) {
            FBalls[std::size_t(slot)] = Table[std::size_t(slot)];
            FSeated[std::size_t(slot)] = Table[std::size_t(slot)].Occupied();
        }
        FStale = false;
    }
    if (FPositionsStale) {
        BuildPositions(Table);
        FPositions.swap(FNextPositions);
        FPositionsStale = false;
    }
    TSubscriber& s = FSubscribers[Peer];
    s.Name = Name;
    s.Behind = false;
    Recount();
}

void TAbo::Forget(TPeerId Peer) {
    FSubscribers.erase(Peer);
    FChatAt.erase(Peer);
    Recount();
}

void TAbo::Recount() {
    FPositionReaders = FBallRollers = 0;
    for (const auto& [peer, s] : FSubscribers)
        ++(s.RollsBalls ? FBallRollers : FPositionReaders);
}

bool TAbo::WantShots(TPeerId Peer) {
    TSubscriber* s = Find(Peer);
    if (!s)
        return false;
    FlushRollers(); // lines of steps before it rolls the balls
    s->RollsBalls = true;
    Recount();
    return true;
}

bool TAbo::WantsShots(TPeerId Peer) const {
    const auto it = FSubscribers.find(Peer);
    return it != FSubscribers.end() && it->second.RollsBalls;
}

void TAbo::Shot(int Slot, const TBall& Ball) {
    if (Slot < 1 || Slot > MaxPlayers)
        return;
    FShot[std::size_t(Slot)] = true;
    FShotBall[std::size_t(Slot)] = Ball;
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
    FBuilt[Slots].resize(2);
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
        FBuilt[Balls] += BallEntry(p, playing);
        FBuilt[Slots] += ' ';
        AppendInteger(FBuilt[Slots], slot);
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
        FStale = FPositionsStale = true;
        FBallsDue = false;
        FDueRollers.clear();
        FRollerCount = 0;
        for (bool& shot : FShot)
            shot = false; // the table as it is will be taken at the next subscription
        return;
    }
    // One write a subscriber for the step's lines.
    FServer.Cork();
    StepLines(Table, RoundWord, SpectatorCount);
    FServer.Uncork();
}

void TAbo::StepLines(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount) {
    CatchUp();
    // Where the balls came to rest before the lists that follow from it (holed, the round over).
    FTold.clear();
    BallLines(Table);
    BuildLists(Table, RoundWord, SpectatorCount);
    if (FBallRollers)
        HeldAfterBallLines();
    for (int i = 0; i < Lists; ++i) {
        const std::size_t k = std::size_t(i);
        const bool changed = FBuilt[k] != FPushed[k];
        if (changed || (i == Balls && FBallsDue)) {
            if (i != Slots)
                PushEvent(FBuilt[k], FBallRollers ? TAudience::Positions : TAudience::All);
            if (FBallRollers && i != Shots && i != Balls) {
                const bool entries = changed && i < EntryLists && !EntryChanges(FPushed[k], i).empty();
                PushEvent(entries ? FEntryLine : FBuilt[k], TAudience::RollsBalls);
            }
        }
        if (FBallRollers && (i == Shots || i == Balls))
            PushDerived(i);
        FPushed[k] = FBuilt[k];
    }
    FBallsDue = false;
    FDueRollers.clear();
    if (FStep % RollerSteps == 0)
        FlushRollers();
    if (FPositionReaders == 0) {
        FPositionsStale = true;
        return;
    }
    if (!BuildPositions(Table))
        return;
    FPositions.swap(FNextPositions);
    for (const TPeerId peer : Snapshot())
        if (const TSubscriber* s = Find(peer); s && !s->Behind && !s->RollsBalls)
            FServer.SendLatest(peer, FPositions);
}

namespace {

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Whether a subscriber that holds Known has to be told Now. A rolling ball
// is told with its velocity; one at rest only where it lies and what it may do.
bool Differs(const TBall& Known, const TBall& Now) {
    const bool rolling = Now.Rolling();
    if (rolling != Known.Rolling() || !SameBits(Known.Pos.X, Now.Pos.X) ||
        !SameBits(Known.Pos.Y, Now.Pos.Y) || Known.CanShoot != Now.CanShoot || Known.Holed != Now.Holed ||
        Known.Lifted != Now.Lifted)
        return true;
    return rolling &&
           !(SameBits(Known.VX, Now.VX) && SameBits(Known.VY, Now.VY) && SameBits(Known.Speed, Now.Speed));
}

// The ball as it lay before the shot that gave it Shot's velocity.
TBall RestingAt(const TBall& Shot) {
    TBall b = Shot;
    b.VX = b.VY = b.Speed = 0.0;
    b.CanShoot = true;
    return b;
}

} // namespace

void TAbo::PushBall(const TBallLine& Line) {
    if (!FBallRollers)
        return;
    FLine.clear();
    AppendBallLine(FLine, Line);
    PushEvent(FLine, TAudience::RollsBalls);
    FTold.push_back(Line);
}

// Lists 33 and 34 as those who roll the balls hold them once they have read
// this step's ball lines (TakeBallEntries, as they do it).
void TAbo::HeldAfterBallLines() {
    for (int h = 0; h < 2; ++h)
        FHeld[std::size_t(h)] = FPushed[std::size_t(h == 0 ? Shots : Balls)];
    if (FTold.empty())
        return;
    for (int h = 0; h < 2; ++h) {
        SplitEntries(FHeld[std::size_t(h)], FOld);
        FHeldEntries[std::size_t(h)].assign(FOld.begin(), FOld.end());
    }
    SplitEntries(FPushed[Slots], FOld);
    FEntryOf.fill(-1);
    for (std::size_t i = 0; i < FOld.size(); ++i) {
        int slot = 0;
        const auto [end, ec] = std::from_chars(FOld[i].data(), FOld[i].data() + FOld[i].size(), slot);
        if (ec == std::errc() && slot >= 1 && slot <= MaxPlayers)
            FEntryOf[std::size_t(slot)] = int(i);
    }
    const bool playing =
        std::string_view(FPushed[Round]).substr(std::min<std::size_t>(3, FPushed[Round].size())) ==
        RoundPlaying;
    bool changed = false;
    for (const TBallLine& line : FTold)
        changed |= TakeBallEntries(line, playing, FEntryOf[std::size_t(line.Slot)], FHeldEntries[0],
                                   FHeldEntries[1]);
    if (!changed)
        return;
    for (int h = 0; h < 2; ++h) {
        std::string& held = FHeld[std::size_t(h)];
        held.resize(2); // the code stays
        for (const std::string& e : FHeldEntries[std::size_t(h)]) {
            held += ' ';
            held += e;
        }
    }
}

// List K (33 or 34) to those who roll the balls: the entries their ball
// lines did not tell them, and to a SHOT's sender the ball states even when
// nothing is left to tell (an empty 47).
void TAbo::PushDerived(int K) {
    const std::size_t k = std::size_t(K);
    const std::string& held = FHeld[K == Shots ? 0 : 1];
    if (held != FBuilt[k]) {
        const bool entries = !EntryChanges(held, K).empty();
        PushEvent(entries ? FEntryLine : FBuilt[k], TAudience::RollsBalls);
        return;
    }
    if (K != Balls || FDueRollers.empty())
        return;
    FEntryLine.assign("47 ");
    FEntryLine.append(FBuilt[k], 0, 2);
    FEntryLine.push_back(' ');
    SplitEntries(FBuilt[k], FNew);
    AppendInteger(FEntryLine, std::int64_t(FNew.size()));
    for (const TPeerId peer : FDueRollers)
        if (TSubscriber* s = Find(peer); s && s->RollsBalls)
            Wait(peer, FEntryLine); // after the ball lines it follows from
}

void TAbo::BallLines(const TPlayerTable& Table) {
    TBallLine line;
    line.Step = FStep;
    for (int slot = 1; slot <= MaxPlayers; ++slot) {
        const std::size_t k = std::size_t(slot);
        const TPlayer& p = Table[k];
        const bool seated = p.Occupied();
        TBall known = FBalls[k];
        bool knownSeated = FSeated[k];
        FBalls[k] = p;
        FSeated[k] = seated;
        line.Slot = slot;
        line.Free = false;
        if (FShot[k]) {
            FShot[k] = false;
            if (seated) {
                // As it was before this step moved it; from where the readers have it resting,
                // or else told whole.
                line.Kind = knownSeated && !known.Rolling() && !Differs(known, RestingAt(FShotBall[k]))
                                ? TBallLine::TKind::Shot
                                : TBallLine::TKind::State;
                line.Step = FStep - 1;
                line.Ball = FShotBall[k];
                PushBall(line);
                line.Step = FStep;
                line.Apply(known);
                knownSeated = true;
            }
        }
        if (!FBallRollers)
            continue; // nobody to tell: the bookkeeping above is all
        if (knownSeated && seated && known.Rolling()) {
            if (p.Rolling())
                continue; // every subscriber steps it alike
            line.Kind = p.Holed && !known.Holed ? TBallLine::TKind::Holed : TBallLine::TKind::Rest;
            line.Ball.Pos = p.Pos;
            PushBall(line);
            line.Apply(known);
        }
        if (seated && knownSeated && !Differs(known, p))
            continue;
        if (seated && knownSeated && !p.Rolling()) {
            // Put back at rest (START): the place alone.
            TBall placed = known;
            line.Kind = TBallLine::TKind::Rest;
            line.Ball.Pos = p.Pos;
            line.Apply(placed);
            if (!Differs(placed, p)) {
                PushBall(line);
                continue;
            }
            TBall lifted = known;
            line.Kind = TBallLine::TKind::Lifted;
            line.Apply(lifted);
            if (!Differs(lifted, p)) {
                PushBall(line);
                continue;
            }
        }
        if (!seated && !knownSeated)
            continue;
        line.Kind = TBallLine::TKind::State;
        line.Free = !seated;
        line.Ball = p;
        PushBall(line);
    }
}

void TAbo::SplitEntries(const std::string& Line, std::vector<std::string_view>& Entries) {
    Entries.clear();
    std::string_view rest(Line);
    rest.remove_prefix(std::min<std::size_t>(2, rest.size())); // the code
    while (!rest.empty()) {
        rest.remove_prefix(1); // the space before each entry
        const std::size_t end = rest.find(' ');
        Entries.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
}

const std::string& TAbo::EntryChanges(const std::string& Held, int K) {
    const std::size_t k = std::size_t(K);
    SplitEntries(Held, FOld);
    SplitEntries(FBuilt[k], FNew);
    FEntryLine.assign("47 ");
    FEntryLine.append(FBuilt[k], 0, 2);
    FEntryLine.push_back(' ');
    AppendInteger(FEntryLine, std::int64_t(FNew.size()));
    for (std::size_t i = 0; i < FNew.size(); ++i) {
        if (i < FOld.size() && FOld[i] == FNew[i])
            continue;
        FEntryLine.push_back(' ');
        AppendInteger(FEntryLine, std::int64_t(i));
        FEntryLine.push_back(' ');
        FEntryLine.append(FNew[i]);
        if (FEntryLine.size() >= FBuilt[k].size())
            break;
    }
    if (FEntryLine.size() >= FBuilt[k].size())
        FEntryLine.clear(); // the whole list is shorter
    return FEntryLine;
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

bool TAbo::For(const TSubscriber& S, TAudience To) {
    return To == TAudience::All || (To == TAudience::RollsBalls) == S.RollsBalls;
}

void TAbo::PushEvent(const std::string& Line, TAudience To) {
    if ((To == TAudience::RollsBalls && !FBallRollers) || (To == TAudience::Positions && !FPositionReaders))
        return;
    if (To == TAudience::RollsBalls) {
        Wait(NoPeer, Line);
        return;
    }
    for (const TPeerId peer : Snapshot()) {
        TSubscriber* s = Find(peer);
        if (s && For(*s, To))
            SendEvent(peer, *s, Line);
    }
}

void TAbo::Wait(TPeerId Only, const std::string& Line) {
    if (FRollerCount == FRollerLines.size())
        FRollerLines.emplace_back();
    TWaiting& w = FRollerLines[FRollerCount++];
    w.Only = Only;
    w.Line.assign(Line);
}

// Its own copy of the ids: it runs inside CatchUp's walk over Snapshot's
// (Refresh), and a send may take a subscriber away between two lines.
void TAbo::FlushRollers() {
    if (FRollerCount == 0)
        return;
    FFlushIds.clear();
    for (const auto& [peer, s] : FSubscribers)
        if (s.RollsBalls)
            FFlushIds.push_back(peer);
    // Lines pushed meanwhile wait in the other buffer for the next flush.
    FSending.swap(FRollerLines);
    const std::size_t count = std::exchange(FRollerCount, 0);
    for (const TPeerId peer : FFlushIds)
        for (std::size_t i = 0; i < count; ++i) {
            TSubscriber* s = Find(peer);
            if (!s || s->Behind)
                break;
            if (FSending[i].Only == NoPeer || FSending[i].Only == peer)
                SendEvent(peer, *s, FSending[i].Line);
        }
}

void TAbo::SendEvent(TPeerId Peer, TSubscriber& S, const std::string& Line) {
    if (S.Behind)
        return;
    if (FServer.Unsent(Peer) + Line.size() > EventBacklog) {
        S.Behind = true;
        return;
    }
    FServer.Send(Peer, Line);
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
    // What waits is of steps the table told here already covers: it goes first.
    FlushRollers();
    const TSubscriber* s = Find(Peer);
    const bool rolls = s && s->RollsBalls;
    if (Behind)
        FServer.Send(Peer, PushRefresh);
    if (rolls) {
        // The balls before the lists, as in every step: the whole lists then
        // stand over whatever the reader made of the ball lines.
        TBallLine line;
        line.Kind = TBallLine::TKind::State;
        line.Step = FStep;
        for (int slot = 1; slot <= MaxPlayers; ++slot)
            if (FSeated[std::size_t(slot)]) {
                line.Slot = slot;
                line.Ball = FBalls[std::size_t(slot)];
                FLine.clear();
                AppendBallLine(FLine, line);
                FServer.Send(Peer, FLine);
            }
    }
    for (int i = 0; i < Lists; ++i)
        if (rolls || i != Slots)
            FServer.Send(Peer, FPushed[std::size_t(i)]);
    if (!rolls)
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

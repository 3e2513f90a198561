/*
 * Runs the game at one table: seats players, plays their strokes, ends rounds and moves the table
 * through its holes. A game goes from Waiting to Playing in Start, to RoundOver in CheckRoundOver,
 * and back to Playing on the next hole; a table left empty falls back to Waiting. Step drives it,
 * first handling what is due by the clock, then moving the balls, then looking for lifted players
 * and a finished round. FPlayers holds the seated and FKept those whose connection went, and both
 * count when a round is judged. Code that changes either must refresh what is derived from them:
 * Changed for the poll lists, Schedule for FNextDue, FDirty for the snapshot.
 */
#include "U_Spieltisch.h"
#include "U_Log.h"

#include "U_Ausweis.h"
#include "U_Bewegung.h"
#include "U_Grenzen.h"
#include "U_Kursdienst.h"
#include "U_Regeln.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

using namespace Protokoll;

// Set, Downloads, Server and Seats are held by pointer or reference, so they must outlive the
// table. Slots start at 1 and take their colour by slot number modulo 10: slots 1, 11 and 21 share
// one, and slot 10 takes the first entry of Colors.
TSpieltisch::TSpieltisch(std::string Name, std::string SetName, const TKurssatz& Set, TKursdienst& Downloads,
                         std::string Password, const TSettings& Settings, TServer& Server,
                         const TSitzplan& Seats, TLog* Log)
    : FName(std::move(Name)), FSetName(std::move(SetName)), FPassword(std::move(Password)), FServer(Server),
      FSeats(Seats), FLog(Log), FSet(&Set), FDownloads(&Downloads),
      FMaxStrokes(std::int32_t(std::clamp<std::int64_t>(Settings.Rules.MaxStrokes, 0, INT32_MAX))),
      FGrace(Settings.GraceMs), FRules(Settings.Rules), FShotClock(Settings.Rules.ShotClock),
      FMaxPlayersPerAddress(Settings.MaxPlayersPerAddress),
      FLoopbackPlayersLimited(Settings.LoopbackPlayersLimited), FAbo(Server) {
    FCourse = FSet->Hole(0).Course;
    FCards.Reset(FSet->Count());
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = FPlayers[std::size_t(i)];
        p.CanShoot = true;
        p.Name = FreeName;
        p.Color = Colors[std::size_t(i % 10)].Name;
    }
}

// Free slots carry FreeName, so searching for that name yields the lowest free slot; SlotFor
// relies on this.
int TSpieltisch::FindByName(std::string_view Name) const {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Name == Name)
            return i;
    return NoSlot;
}

int TSpieltisch::Seated() const {
    int count = 0;
    for (int i = 1; i <= MaxPlayers; ++i)
        count += FPlayers[std::size_t(i)].Occupied() ? 1 : 0;
    return count;
}

void TSpieltisch::Step() {
    CheckClock();
    // Only a step in which some ball may roll can move one.
    for (const TPlayer& p : FPlayers)
        if (p.Occupied() && !p.CanShoot && !p.Holed) {
            // This also covers a player whom CheckClock has just lifted: CanShoot is cleared while
            // Holed is still false, so the lists pick up the changed stroke count.
            Changed();
            break;
        }
    // Taken before the balls move, so that the step in which the last one comes to rest can be
    // told from a step in which nothing rolled.
    const bool rolled = AnyRolling();
    const bool dropped = MoveAllBalls(FPlayers, FCourse);
    FDirty = FDirty || (rolled && !AnyRolling()); // every ball at rest again: a state worth keeping
    // LiftAtStrokeLimit stands on the left so that it runs in every step; after "dropped ||" it
    // would be skipped whenever a ball fell into a hole.
    if (LiftAtStrokeLimit() || dropped)
        CheckRoundOver();
    UpdateShotClock();
    FAbo.Step(FPlayers, RoundWord(), Spectators());
}

std::string_view TSpieltisch::RoundWord() const {
    switch (FPhase) {
    case TPhase::Playing:
        return RoundPlaying;
    case TPhase::RoundOver:
        return RoundOver;
    default:
        return RoundWaiting;
    }
}

int TSpieltisch::Spectators() const {
    int count = 0;
    FAbo.ForEach([&](TPeerId Peer) { count += FSeats.Seated(Peer) ? 0 : 1; });
    return count;
}

// Step calls this each time, so FNextDue serves as a cheap gate: nothing is examined before the
// earliest deadline. The closing UpdateShotClock recomputes FNextDue through Schedule; without
// that a passed deadline would let every later step through.
void TSpieltisch::CheckClock() {
    if (FNextDue == Never)
        return;
    const std::int64_t now = Now();
    if (now < FNextDue)
        return;
    FDirty = true;
    // The end of the game comes before the single deadlines, since it drops all kept players
    // anyway. FEmptyUntil goes back to Never here, otherwise Schedule would go on reporting a time
    // already past.
    if (FPhase != TPhase::Waiting && FEmptyUntil <= now) {
        FPhase = TPhase::Waiting;
        FKept.clear();
        FEmptyUntil = Never;
        Note({}, LogText(QT_TRANSLATE_NOOP("Log", "Spiel beendet: niemand mehr am Tisch")));
        if (FHole != 0)
            ToHole(0);
        FCards.Reset(FSet->Count());
    } else {
        std::erase_if(FKept, [now](const TKept& k) { return k.Until <= now; });
        if (FShotClock.Due() <= now)
            LiftByClock();
        CheckRoundOver(); // a player who did not come back no longer holds the round open
    }
    UpdateShotClock();
}

// Never is INT64_MAX, so a deadline that is not set drops out of the minimum by itself. Call this
// after any change to FEmptyUntil, the shot clock or an Until in FKept.
void TSpieltisch::Schedule() {
    FNextDue = std::min(FEmptyUntil, FShotClock.Due());
    for (const TKept& k : FKept)
        FNextDue = std::min(FNextDue, k.Until);
}

// Name is used again for the log after the record is erased, so it must not be a view into that
// record's own Name.
bool TSpieltisch::ForgetKept(std::string_view Name) {
    if (std::erase_if(FKept, [&](const TKept& k) { return k.Name == Name; }) == 0)
        return false;
    Note(Name, LogText(QT_TRANSLATE_NOOP("Log", " wird nicht mehr für die Rückkehr aufgehoben")));
    Schedule();
    CheckRoundOver(); // they may have held the round open
    return true;
}

const TSpieltisch::TKept* TSpieltisch::FindKept(std::string_view Name) const {
    const auto it = std::find_if(FKept.begin(), FKept.end(), [&](const TKept& k) { return k.Name == Name; });
    return it == FKept.end() ? nullptr : &*it;
}

// A kept player gets the old slot while it is free, otherwise the lowest free one. Someone who
// left slot 7 and finds it taken, with 2 and 9 free, gets 2.
int TSpieltisch::SlotFor(std::string_view Name) const {
    if (const TKept* k = FindKept(Name); k && !FPlayers[std::size_t(k->Slot)].Occupied())
        return k->Slot;
    return FindByName(FreeName);
}

void TSpieltisch::SeatKept(std::string_view Nickname, const std::string& Id, std::string& Reply) {
    const auto it =
        std::find_if(FKept.begin(), FKept.end(), [&](const TKept& k) { return k.Name == Nickname; });
    const int slot = SlotFor(Nickname);
    if (it == FKept.end() || slot == NoSlot)
        return;
    // Copied before the erase, because Seat reads ball, strokes and token from it. The slot is
    // looked up earlier for the same reason: SlotFor finds the preferred slot through the record.
    // With no record or no free slot, Reply stays untouched.
    const TKept back = *it;
    FKept.erase(it);
    Seat(slot, Nickname, Id, &back, Reply);
}

void TSpieltisch::Rename(int Slot, std::string_view Nickname, std::string& Reply) {
    FDirty = true;
    TPlayer& p = FPlayers[std::size_t(Slot)];
    // The card is found by the old name, so this has to run before p.Name changes. Seat ends in
    // Rename too, which gives a JOIN and a later change of name the same reply.
    FCards.Rename(p.Name, Nickname);
    p.Name = Nickname;
    Changed();
    Reply.assign(ReplyJoined);
    Reply.push_back(' ');
    Reply.append(p.Color);
    Reply.push_back(' ');
    Reply.append(CurrentHole().File);
}

// A newcomer starts on the tee; a player coming back (Back) finds ball and
// strokes as they left them, the ball at rest.
void TSpieltisch::Seat(int Slot, std::string_view Nickname, const std::string& Id, const TKept* Back,
                       std::string& Reply) {
    TPlayer& p = FPlayers[std::size_t(Slot)];
    p.Id = Id;
    p.VX = p.VY = p.Speed = 0.0;
    p.Pos = Back ? Back->Pos : FCourse.GetStartPos();
    p.Shots = Back ? Back->Shots : 0;
    p.Holed = Back && Back->Holed;
    p.Lifted = Back && Back->Lifted;
    p.CanShoot = FPhase == TPhase::Playing && !p.Finished();
    FToken[std::size_t(Slot)] = Back ? Back->Token : std::string();
    // The name goes in before the card is asked for, so that IsSeated already answers true for
    // this player inside the callback.
    p.Name = Nickname;
    FCards.Card(Nickname, [this](std::string_view N) { return IsSeated(N); });
    // The number passed is that of the holes the newcomer can no longer play. Joining while index
    // 2 is being played gives 2; joining after that round is over gives 3, as the current hole is
    // then missed too.
    if (!Back)
        FCards.FillMissed(Nickname, FHole + (FPhase == TPhase::RoundOver ? 1 : 0), FMaxStrokes);
    FEmptyUntil = Never;
    Schedule();
    Rename(Slot, Nickname, Reply);
    CheckRoundOver(); // one who holed out may come back to a round everyone else finished
}

// The order matters: Keep and Note need the name and the token, so both run before the slot is
// freed. The token is cleared so that the next player in the slot does not inherit it. In Waiting,
// or with a grace period of 0, nothing is kept.
void TSpieltisch::Leave(int Slot, const std::string& Address, bool KeepForReturn) {
    TPlayer& p = FPlayers[std::size_t(Slot)];
    if (!p.Occupied())
        return;
    const bool kept = KeepForReturn && FPhase != TPhase::Waiting && FGrace > 0;
    FDirty = true;
    if (kept)
        Keep(p, Slot, FToken[std::size_t(Slot)], Address);
    FToken[std::size_t(Slot)].clear();
    Note(p.Name, kept ? LogText(QT_TRANSLATE_NOOP(
                                    "Log", " ist gegangen; Kugel und Schläge bleiben %1 s für die Rückkehr"),
                                {std::to_string(FGrace / 1000)})
                      : LogText(QT_TRANSLATE_NOOP("Log", " ist gegangen")));
    p.Name = FreeName;
    p.VX = p.VY = p.Speed = 0.0;
    Changed();
    if (FPhase != TPhase::Waiting && TableEmpty())
        TableEmptied();
    else
        CheckRoundOver(); // the last one still out on the course may have gone for good
}

bool TSpieltisch::PlayersLimited(const std::string& Address) const {
    return FMaxPlayersPerAddress > 0 && (FLoopbackPlayersLimited || !Grenzen::IsLoopback(Address));
}

void TSpieltisch::Keep(const TPlayer& Player, int Slot, const std::string& Token,
                       const std::string& Address) {
    // Room is made before the push, so the list stays within its bounds. The changes below go to
    // the copy, and Lift writes through references into it, so the record stores the final strokes
    // rather than those of the moment the connection went.
    MakeKeepRoom(!Token.empty(), Address);
    // A rolling ball rests where it was; at rest on a hole pixel it drops,
    // elsewhere its last allowed stroke lifts its player.
    TPlayer rest = Player;
    rest.VX = rest.VY = rest.Speed = 0.0;
    DropIntoHole(rest, FCourse);
    if (FPhase == TPhase::Playing && FCourse.HasHole() && !rest.Finished() && FRules.OverLimit(rest.Shots))
        Lift(rest.Name, rest.Shots, rest.Lifted, LogText(QT_TRANSLATE_NOOP("Log", "Schlaglimit")));
    FKept.push_back(TKept{Player.Name, Slot, rest.Pos, rest.Shots, rest.Holed, rest.Lifted, Now() + FGrace,
                          Token, Address});
    Schedule();
}

// Join-and-drop bots must not push out someone who took a token: those go
// only for their own address's bound, or when the list is full of tokens.
void TSpieltisch::MakeKeepRoom(bool Token, const std::string& Address) {
    // The oldest is the record with the smallest Until; on a tie the one nearer the front goes.
    // FKept.end() means that none matched, and end() must not be erased. The calls below are
    // covered by a count of at least one, by the explicit test for end(), or by an address taken
    // from the list itself.
    const auto oldestOf = [&](auto&& Which) {
        auto oldest = FKept.end();
        for (auto it = FKept.begin(); it != FKept.end(); ++it)
            if (Which(*it) && (oldest == FKept.end() || it->Until < oldest->Until))
                oldest = it;
        return oldest;
    };
    const auto tokenless = [](const TKept& k) { return k.Token.empty(); };
    const auto countOf = [&](auto&& Which) {
        return std::size_t(std::count_if(FKept.begin(), FKept.end(), Which));
    };
    if (!Token) {
        if (countOf(tokenless) >= std::size_t(MaxPlayers))
            FKept.erase(oldestOf(tokenless));
    } else if (PlayersLimited(Address)) {
        const auto mine = [&](const TKept& k) { return !k.Token.empty() && k.Address == Address; };
        // PlayersLimited has ruled out a limit of 0, so reaching it means at least one match. With
        // a limit of 3 and three records from this address the oldest goes, and the new one makes
        // three again.
        if (countOf(mine) >= FMaxPlayersPerAddress)
            FKept.erase(oldestOf(mine));
    }
    if (FKept.size() < MaxKept)
        return;
    auto victim = oldestOf(tokenless);
    if (victim == FKept.end()) {
        // Only tokens: the oldest of the address that holds the most of them.
        std::unordered_map<std::string_view, std::size_t> per;
        // Views into the records' Address strings, so nothing may be erased until the victim is
        // found. For addresses A, B, B the first A leads with 1, the first B only draws level, and
        // the second B takes the lead with 2. On equal counts the address that got there first
        // stays.
        std::string_view most;
        for (const TKept& k : FKept)
            if (++per[k.Address] > per[most])
                most = k.Address;
        victim = oldestOf([&](const TKept& k) { return k.Address == most; });
    }
    FKept.erase(victim);
}

bool TSpieltisch::TableEmpty() const {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Occupied())
            return false;
    return true;
}

// A game whose table is empty ends after the grace period; with 0 at once.
void TSpieltisch::TableEmptied() {
    // With a grace period of 0 the deadline is now, and CheckClock's "<= now" ends the game in
    // this very call. Schedule has to come first, because CheckClock returns early while FNextDue
    // lies ahead.
    FEmptyUntil = Now() + FGrace;
    Schedule();
    CheckClock();
}

// Anyone still out holds the round open, seated or kept. Kept players alone do not finish a round:
// with nobody seated the method returns and the empty-table deadline decides. The test for Playing
// also makes sure that a round is recorded and reported once, however often this is called.
void TSpieltisch::CheckRoundOver() {
    if (FPhase != TPhase::Playing)
        return;
    bool anyone = false;
    bool lifted = false;
    for (int i = 1; i <= MaxPlayers; ++i) {
        const TPlayer& p = FPlayers[std::size_t(i)];
        if (!p.Occupied())
            continue;
        if (!p.Finished())
            return;
        anyone = true;
        lifted = lifted || p.Lifted;
    }
    if (!anyone)
        return;
    for (const TKept& k : FKept) {
        if (!k.Holed && !k.Lifted)
            return;
        lifted = lifted || k.Lifted;
    }
    FPhase = TPhase::RoundOver;
    FDirty = true;
    RecordHole(); // a latecomer's missed hole then counts by these scores
    if (FChronik) {
        std::vector<TChronik::TErgebnis> results;
        for (int i = 1; i <= MaxPlayers; ++i)
            if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied())
                results.push_back({p.Name, p.Shots, p.Holed});
        for (const TKept& k : FKept)
            results.push_back({k.Name, k.Shots, k.Holed});
        FChronik->HoleOver(FHole, results);
        if (FHole + 1 == FSet->Count())
            FChronik->PassOver(FCards);
    }
    Note({}, lifted ? LogText(QT_TRANSLATE_NOOP("Log", "Runde vorbei: alle sind eingelocht oder aufgenommen"))
                    : LogText(QT_TRANSLATE_NOOP("Log", "Runde vorbei: alle sind eingelocht")));
}

// Lifts seated players whose strokes are used up; a rolling ball is left alone, as its last stroke
// may still drop. MaxStrokes 0 means no limit, and a course without a hole has none either. Step
// judges the round when this returns true.
bool TSpieltisch::LiftAtStrokeLimit() {
    if (FPhase != TPhase::Playing || !FCourse.HasHole() || FRules.MaxStrokes == 0)
        return false;
    bool any = false;
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = FPlayers[std::size_t(i)];
        // At rest with the right to shoot: the last stroke has come to rest outside the hole.
        if (p.Occupied() && p.CanShoot && !p.Finished() && FRules.OverLimit(p.Shots)) {
            p.CanShoot = false;
            Lift(p.Name, p.Shots, p.Lifted, LogText(QT_TRANSLATE_NOOP("Log", "Schlaglimit")));
            any = true;
        }
    }
    return any;
}

// Names the one player the round is waiting for, counting seated and kept together. Two still out
// give none, and so does a single one whose ball is rolling. The view points into FPlayers or
// FKept, so it is good only until that record changes or moves.
std::optional<std::string_view> TSpieltisch::LoneAtRest() const {
    const std::string* lone = nullptr;
    bool atRest = false;
    int out = 0;
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied() && !p.Finished()) {
            if (++out > 1)
                return std::nullopt;
            lone = &p.Name;
            atRest = p.CanShoot;
        }
    for (const TKept& k : FKept)
        if (!k.Holed && !k.Lifted) {
            if (++out > 1)
                return std::nullopt;
            lone = &k.Name;
            atRest = true; // a kept ball rests where it was
        }
    if (!lone || !atRest)
        return std::nullopt;
    return std::string_view(*lone);
}

void TSpieltisch::UpdateShotClock() {
    const bool runs = FPhase == TPhase::Playing && FCourse.HasHole() && FRules.ShotClock > 0;
    // No name stops the clock, which covers the wrong phase, a course without a hole, a clock set
    // to 0 and more than one player out. Schedule follows because the clock's deadline feeds
    // FNextDue.
    FShotClock.Update(runs ? LoneAtRest() : std::nullopt, Now());
    Schedule();
}

void TSpieltisch::LiftByClock() {
    // The name is copied before the clock is stopped, then compared with whoever is alone now; a
    // mismatch lifts nobody. CheckClock judges the round afterwards, so this method does not.
    const std::string name = FShotClock.Subject();
    FShotClock.Update(std::nullopt, Now());
    const auto lone = LoneAtRest();
    if (FPhase != TPhase::Playing || !lone || *lone != name)
        return; // the table changed without the clock hearing of it: nothing is due
    const std::string why =
        LogText(QT_TRANSLATE_NOOP("Log", "%1 s ohne Schlag"), {std::to_string(FRules.ShotClock)});
    if (const int slot = FindByName(name); slot != NoSlot) {
        TPlayer& p = FPlayers[std::size_t(slot)];
        p.CanShoot = false;
        Lift(p.Name, p.Shots, p.Lifted, why);
        return;
    }
    for (TKept& k : FKept)
        if (k.Name == name)
            Lift(k.Name, k.Shots, k.Lifted, why);
}

// Strokes and flag come by reference so that one method serves a seated player, a kept record and
// the copy made in Keep. CanShoot is left to the caller, as a kept record has none. The strokes
// played are saved first because the log names both them and the score.
void TSpieltisch::Lift(std::string_view Name, std::int32_t& Shots, bool& Lifted, std::string_view Why) {
    FDirty = true;
    const std::int32_t played = Shots;
    Shots = FRules.LiftedStrokes(played);
    Lifted = true;
    Note(Name,
         played == 1
             ? LogText(QT_TRANSLATE_NOOP("Log", " ist aufgenommen nach 1 Schlag (%1), gewertet mit %2"),
                       {std::string(Why), std::to_string(Shots)})
             : LogText(QT_TRANSLATE_NOOP("Log", " ist aufgenommen nach %1 Schlägen (%2), gewertet mit %3"),
                       {std::to_string(played), std::string(Why), std::to_string(Shots)}));
}

void TSpieltisch::AppendPrefix(std::string& Line) const {
    if (Default())
        return;
    Line.push_back('[');
    Line.append(FName);
    Line.append("] ");
}

// Name goes through AppendWire while Text is appended as it is, so bytes received from a player
// belong in Name. Events of the whole table pass an empty name.
void TSpieltisch::Note(std::string_view Name, std::string_view Text) {
    if (!FLog)
        return;
    FLine.clear();
    AppendPrefix(FLine);
    AppendWire(FLine, Name);
    FLine.append(Text);
    FLog->Add(FLine);
}

void TSpieltisch::Start(std::string& Reply) {
    if (FPhase == TPhase::Playing) {
        Reply.assign(ReplyGameStarted);
        return;
    }
    if (FPhase == TPhase::RoundOver)
        NextHole();
    FPhase = TPhase::Playing;
    FDirty = true;
    // Read after NextHole, which may have replaced FCourse; taken earlier it would be the tee of
    // the previous hole.
    const TBallPos tee = FCourse.GetStartPos();
    // Who took a token stays kept for the next round, on the tee like everyone.
    std::erase_if(FKept, [](const TKept& k) { return k.Token.empty(); });
    // Until stays as it was: a new round does not lengthen anyone's grace period. These players
    // count as still out until they return and finish, or are forgotten.
    for (TKept& k : FKept) {
        k.Pos = tee;
        k.Shots = 0;
        k.Holed = false;
        k.Lifted = false;
    }
    for (int i = 1; i <= MaxPlayers; ++i)
        if (TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            p.Pos = tee;
            p.VX = p.VY = p.Speed = 0.0;
            p.Shots = 0;
            Changed();
            p.Holed = false;
            p.Lifted = false;
            p.CanShoot = true;
        }
    Reply.assign(ReplyOk);
    // A game may also start with nobody seated. The empty-table countdown then begins afresh, so
    // such a game still ends by itself.
    if (TableEmpty())
        TableEmptied();
    else
        Schedule();
}

// Whether the slot is occupied and may shoot is for the caller to check. The subscribers hear of
// the shot with its velocity set and before the stroke is counted. The count stops at the largest
// int32 value, since signed overflow is undefined.
bool TSpieltisch::Shoot(int Slot, double X, double Y) {
    TPlayer& p = FPlayers[std::size_t(Slot)];
    const double vx = X / ShotScale;
    const double vy = Y / ShotScale;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!RollsAtSpeed(speed)) {
        // Too weak to roll: nothing would ever give the shot back, so the player keeps it.
        p.VX = p.VY = p.Speed = 0.0;
        return false;
    }
    p.CanShoot = false;
    p.VX = vx;
    p.VY = vy;
    p.Speed = speed;
    FAbo.Shot(Slot, p);
    if (p.Shots < std::numeric_limits<std::int32_t>::max())
        ++p.Shots;
    Changed();
    return true;
}

// Every client asks for the same lists many times between two changes:
// each is built once per change.
const std::string& TSpieltisch::List(TList Kind) {
    const auto k = std::size_t(Kind);
    std::string& out = FLists[k];
    if (FListValid[k])
        return out;
    FListValid[k] = true;
    // Indexed by TList, so the order must match the enum. Entries carry no slot number: with slots
    // 1 and 3 occupied at 4 and 2 strokes, the shots list is its code followed by " 4 2". Clients
    // can match the lists only because each runs through the slots in the same order.
    static constexpr std::string_view codes[] = {ReplyColors, ReplyPlayers, ReplyPositions, ReplyShots};
    out.assign(codes[k]);
    char buf[16];
    for (int i = 1; i <= MaxPlayers; ++i) {
        const TPlayer& p = FPlayers[std::size_t(i)];
        if (!p.Occupied())
            continue;
        out.push_back(' ');
        switch (Kind) {
        case TList::Colors:
            out.append(p.Color);
            break;
        case TList::Players:
            out.append(p.Name);
            break;
        case TList::Positions:
            AppendWhole(out, p.Pos.X);
            out.push_back(',');
            AppendWhole(out, p.Pos.Y);
            break;
        case TList::Shots: {
            const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, p.Shots);
            (void)ec;
            out.append(buf, ptr);
            break;
        }
        }
    }
    return out;
}

// Call after anything that changes a slot's name, colour, ball position or
// strokes: the lists are built afresh when next asked for.
void TSpieltisch::Changed() {
    FListValid.fill(false);
}

bool TSpieltisch::AnyRolling() const {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied() && p.Speed > 0.0)
            return true;
    return false;
}

void TSpieltisch::SetRecords(TAblage* Store, TBestenliste* Board) {
    FChronik = std::make_unique<TChronik>(Store, Board, FName);
    FChronik->SetCourse(FSetName, *FSet);
}

// Velocities are not part of the state, so a snapshot taken while a ball rolls would lose its
// motion; SnapshotDue waits for rest. Kept players are stored with the time they have left, not a
// clock time, so the server's downtime does not use it up. Tokens leave the table only as hashes.
TTischstand TSpieltisch::Snapshot() const {
    TTischstand s;
    s.Hole = FHole;
    s.Phase = FPhase == TPhase::Playing     ? TTischstand::TPhase::Playing
              : FPhase == TPhase::RoundOver ? TTischstand::TPhase::RoundOver
                                            : TTischstand::TPhase::Waiting;
    s.Holes = FSet->Count();
    s.Digest = FChronik ? FChronik->SetDigest() : TChronik::DigestOf(*FSet);
    s.Set = FSetName;
    const std::int64_t now = Now();
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            const std::string& token = FToken[std::size_t(i)];
            s.Players.push_back({i,
                                 p.Name,
                                 p.Pos.X,
                                 p.Pos.Y,
                                 p.Shots,
                                 p.CanShoot,
                                 p.Holed,
                                 p.Lifted,
                                 false,
                                 FGrace,
                                 token.empty() ? std::string() : TokenHash(token),
                                 {}});
        }
    for (const TKept& k : FKept)
        s.Players.push_back({k.Slot, k.Name, k.Pos.X, k.Pos.Y, k.Shots, false, k.Holed, k.Lifted, true,
                             std::max<std::int64_t>(0, k.Until - now),
                             !k.Token.empty() ? TokenHash(k.Token) : k.TokenHash, k.Address});
    for (const TKarten::TKarte& c : FCards.All())
        s.Cards.push_back({c.Name, c.Strokes, c.Missed});
    return s;
}

bool TSpieltisch::Restore(const TTischstand& State, std::string& Why) {
    // Compared before anything is changed, so a refusal leaves the table as it was.
    const std::string digest = FChronik ? FChronik->SetDigest() : TChronik::DigestOf(*FSet);
    if (State.Digest != digest || State.Holes != FSet->Count() || State.Set != FSetName) {
        Why = LogText(QT_TRANSLATE_NOOP("Log", "die Bahnen sind nicht mehr dieselben"));
        return false;
    }
    FHole = State.Hole;
    FCourse = FSet->Hole(FHole).Course;
    FPhase = State.Phase == TTischstand::TPhase::Playing     ? TPhase::Playing
             : State.Phase == TTischstand::TPhase::RoundOver ? TPhase::RoundOver
                                                             : TPhase::Waiting;
    std::vector<TKarten::TKarte> cards;
    for (const TTischstand::TKarte& c : State.Cards)
        cards.push_back({c.Name, c.Strokes, c.Missed});
    FCards.Restore(FSet->Count(), std::move(cards));
    FKept.clear();
    const std::int64_t now = Now();
    for (const TTischstand::TSpieler& p : State.Players) {
        // A waiting room has no game to come back to, as after any drop there.
        if (FPhase == TPhase::Waiting || FindKept(p.Name) || FGrace == 0 || FKept.size() >= MaxKept)
            continue;
        // Seated when the server stopped: their connection is gone, as after any drop.
        const std::int64_t left = p.Kept ? std::min(p.GraceMs, FGrace) : FGrace;
        FKept.push_back(TKept{p.Name,
                              p.Slot,
                              TBallPos{p.X, p.Y},
                              p.Strokes,
                              p.Holed,
                              p.Lifted,
                              now + left,
                              {},
                              p.Address,
                              p.TokenHash});
    }
    // Nobody is seated by a restore, so the game runs against the empty-table deadline until
    // someone returns. TableEmptied does not check this itself: Restore is meant for a table
    // without seated players.
    if (FPhase != TPhase::Waiting)
        TableEmptied();
    Changed();
    FDirty = false;
    return true;
}

// A record with neither token nor hash answers false whatever is offered. After a restore only the
// hash is known; the first token that fits it is stored in its place, so that Seat can hand it on
// to the slot and later calls compare the token directly.
bool TSpieltisch::KeptTokenMatches(std::string_view Name, std::string_view Token) {
    const auto it = std::find_if(FKept.begin(), FKept.end(), [&](const TKept& k) { return k.Name == Name; });
    if (it == FKept.end())
        return false;
    if (!it->Token.empty())
        return Ausweis::SameSecret(Token, it->Token);
    if (it->TokenHash.empty() || !TokenMatches(Token, it->TokenHash))
        return false;
    it->Token = std::string(Token);
    it->TokenHash.clear();
    return true;
}

void TSpieltisch::RecordHole() {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied())
            FCards.Record(p.Name, FHole, p.Shots);
}

// The scores are recorded before ToHole changes FHole, which says where on the card they go. With
// 18 holes, index 17 leads to (17 + 1) % 18 = 0 and fresh cards; a set of one hole gets fresh
// cards every round.
void TSpieltisch::NextHole() {
    RecordHole(); // also those who came back after the round was over
    const int next = (FHole + 1) % FSet->Count();
    if (next == 0)
        FCards.Reset(FSet->Count()); // a new pass through the set
    ToHole(next);
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied())
            FCards.Card(p.Name, [this](std::string_view N) { return IsSeated(N); });
}

// FHole and FCourse must change together, as balls move on FCourse while replies and cards go by
// FHole. Balls and strokes are not touched here; Start puts them on the new tee.
void TSpieltisch::ToHole(int Index) {
    FHole = Index;
    FCourse = FSet->Hole(Index).Course;
    FDirty = true;
    if (FSet->Count() > 1)
        Note({}, HoleTitle());
}

std::string TSpieltisch::HoleTitle() const {
    const TBahn& h = CurrentHole();
    return LogText(QT_TRANSLATE_NOOP("Log", "Bahn %1 von %2 · Par %3 · %4"),
                   {std::to_string(FHole + 1), std::to_string(FSet->Count()), std::to_string(h.Par), h.Name});
}

// With pars 3,4,3, the second hole being played and Ana on 3 strokes after a 2, the reply is its
// code, then " 2 3 3,4,3 Ana 2,3," and CardUnplayed for the last hole.
void TSpieltisch::Card(std::string& Reply) const {
    Reply.assign(ReplyCard);
    char buf[16];
    auto number = [&](std::int64_t V) {
        const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, V);
        (void)ec;
        Reply.append(buf, ptr);
    };
    Reply.push_back(' ');
    number(FHole + 1);
    Reply.push_back(' ');
    number(FSet->Count());
    for (int h = 0; h < FSet->Count(); ++h) {
        Reply.push_back(h == 0 ? ' ' : ',');
        number(FSet->Hole(h).Par);
    }
    const bool on = FPhase != TPhase::Waiting;
    for (int i = 1; i <= MaxPlayers; ++i) {
        const TPlayer& p = FPlayers[std::size_t(i)];
        if (!p.Occupied())
            continue;
        Reply.push_back(' ');
        Reply.append(p.Name);
        const std::vector<std::int32_t>* card = FCards.Find(p.Name);
        for (int h = 0; h < FSet->Count(); ++h) {
            Reply.push_back(h == 0 ? ' ' : ',');
            // A recorded score goes before the running count, which stands in for the current hole
            // until RecordHole has run. In Waiting no running count is shown, so the hole reads as
            // unplayed.
            const std::int32_t s = card ? (*card)[std::size_t(h)] : TKarten::Unplayed;
            if (s != TKarten::Unplayed)
                number(s);
            else if (h == FHole && on)
                number(p.Shots);
            else
                Reply.append(CardUnplayed);
        }
    }
}

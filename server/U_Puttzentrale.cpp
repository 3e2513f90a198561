#include "U_Puttzentrale.h"

#include "U_Bewegung.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Protokoll;

std::optional<TShotArgs> ParseShot(std::string_view Arg) {
    const std::size_t space = Arg.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto x = ReadDecimal(Arg.substr(0, space), std::chars_format::fixed);
    const auto y = ReadDecimal(Arg.substr(space + 1), std::chars_format::fixed);
    if (!x || !y || std::fabs(*x) > MaxShotComponent || std::fabs(*y) > MaxShotComponent)
        return std::nullopt;
    return TShotArgs{*x, *y};
}

TPuttzentrale::TPuttzentrale(TLog* Log, const TOptions& Options)
    : FLog(Log), FMaxStrokes(std::int32_t(std::clamp<std::int64_t>(Options.Rules.MaxStrokes, 0, INT32_MAX))),
      FGrace(std::clamp<std::int64_t>(Options.RejoinGrace, 0, INT32_MAX) * 1000),
      FMaxSpectators(int(std::clamp<std::int64_t>(Options.Limits.MaxSpectators, 0, INT32_MAX))),
      FRules(Options.Rules), FShotClock(Options.Rules.ShotClock),
      FMaxPlayersPerAddress(Options.Access.MaxPlayersPerAddress),
      FLoopbackPlayersLimited(Options.Access.LoopbackPlayersLimited), FServer(*this) {
    if (Log) {
        FBudget = std::make_unique<TLogBudget>(
            *Log, [this] { return Now(); }, Options.LogRate);
        FLog = FBudget.get();
    }
    // Read before the port opens: a private table must not start open.
    if (!Options.Access.PasswordFile.empty()) {
        try {
            FPassword = Ausweis::ReadPasswordFile(Options.Access.PasswordFile);
        } catch (const std::exception& e) {
            throw TPasswordFileError(e.what());
        }
    }
    if (Options.Clock)
        FServer.SetClock(Options.Clock);
    FServer.SetLimits(Options.Limits);
    if (Options.Listen)
        FServer.Listen(Options.Port, Options.ListenOn);
    FSet = TKurssatz::Load(Options.CoursePath);
    FCourse = FSet.Hole(0).Course;
    FCards.Reset(FSet.Count());
    FDownloads = std::make_unique<TKursdienst>(FSet);
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = FPlayers[std::size_t(i)];
        p.CanShoot = true;
        p.Name = FreeName;
        p.Color = Colors[std::size_t(i % 10)].Name;
    }
    FKept.reserve(std::size_t(MaxPlayers));
    FReply.reserve(4096);
    FLine.reserve(4096);
}

int TPuttzentrale::FindByName(std::string_view Name) const {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Name == Name)
            return i;
    return NoSlot;
}

int TPuttzentrale::SlotOf(TPeerId Peer) const {
    const auto it = FSlotOf.find(Peer);
    return it == FSlotOf.end() ? NoSlot : it->second;
}

void TPuttzentrale::MoveBalls() {
    CheckClock();
    // Only a step in which some ball may roll can move one.
    for (const TPlayer& p : FPlayers)
        if (p.Occupied() && !p.CanShoot && !p.Holed) {
            Changed();
            break;
        }
    FlushTallies();
    const bool dropped = MoveAllBalls(FPlayers, FCourse);
    if (LiftAtStrokeLimit() || dropped)
        CheckRoundOver();
    UpdateShotClock();
    FAbo.Step(FPlayers, RoundWord(), Spectators());
}

std::string_view TPuttzentrale::RoundWord() const {
    switch (FPhase) {
    case TPhase::Playing:
        return RoundPlaying;
    case TPhase::RoundOver:
        return RoundOver;
    default:
        return RoundWaiting;
    }
}

int TPuttzentrale::Spectators() const {
    int count = 0;
    FAbo.ForEach([&](TPeerId Peer) { count += FSlotOf.count(Peer) == 0 ? 1 : 0; });
    return count;
}

void TPuttzentrale::CheckClock() {
    if (FNextDue == Never)
        return;
    const std::int64_t now = Now();
    if (now < FNextDue)
        return;
    if (FPhase != TPhase::Waiting && FEmptyUntil <= now) {
        FPhase = TPhase::Waiting;
        FKept.clear();
        FEmptyUntil = Never;
        Note({}, "Spiel beendet: niemand mehr am Tisch");
        if (FHole != 0)
            ToHole(0);
        FCards.Reset(FSet.Count());
    } else {
        std::erase_if(FKept, [now](const TKept& k) { return k.Until <= now; });
        if (FShotClock.Due() <= now)
            LiftByClock();
        CheckRoundOver(); // a player who did not come back no longer holds the round open
    }
    UpdateShotClock();
}

void TPuttzentrale::Schedule() {
    FNextDue = std::min(FEmptyUntil, FShotClock.Due());
    for (const TKept& k : FKept)
        FNextDue = std::min(FNextDue, k.Until);
}

void TPuttzentrale::Dropped(TPeerId Peer) {
    CheckClock();
    Leave(Peer);
    FAbo.Forget(Peer);
    FDownloads->Forget(Peer);
    UpdateShotClock();
    FAdmitted.erase(Peer);
}

void TPuttzentrale::Error(TPeerId Peer, std::string_view Message) {
    FLine.assign("Fehler bei ");
    FLine.append(FServer.Name(Peer));
    FLine.append(": ");
    FLine.append(Message);
    if (FLog)
        FLog->Report(FLine, TLog::TPriority::Warning);
}

// The transport's notices tell of refused connections and of running out of
// descriptors: each one wants the operator's eye.
void TPuttzentrale::Notice(std::string_view Message) {
    if (FLog)
        FLog->Report(Message, TLog::TPriority::Warning);
}

// Greetings, joins and renames, starts, accepted shots and unknown commands
// are events; a refused shot is a poll (SHOT clears Poll when it rolls).
std::span<const TPuttzentrale::TCommand> TPuttzentrale::Commands() {
    using P = TPuttzentrale;
    static constexpr TCommand commands[] = {
        {CmdHello, &P::Hello, false},
        {CmdJoin, &P::Join, false},
        {CmdGetMap, &P::GetMap, true},
        {CmdGetColors, &P::GetColors, true},
        {CmdGetPlayers, &P::GetPlayers, true},
        {CmdStart, &P::Start, false},
        {CmdShot, &P::Shot, true},
        {CmdGetPositions, &P::GetPositions, true},
        {CmdCanShoot, &P::CanShoot, true},
        {CmdIsFinished, &P::IsFinished, true},
        {CmdGetShots, &P::GetShots, true},
        {CmdIsStarted, &P::IsStarted, true},
        {CmdSubscribe, &P::Subscribe, false},
        {CmdChat, &P::Chat, false},
        {CmdGetCourse, &P::GetCourse, false},
        {CmdGetChunk, &P::GetChunk, true},
        {CmdGetCard, &P::GetCard, true},
        {CmdGetToken, &P::GetToken, true},
        {CmdPassword, &P::Password, false},
    };
    return commands;
}

const TPuttzentrale::TCommand* TPuttzentrale::Find(std::string_view Command) {
    for (const TCommand& c : Commands())
        if (c.Name == Command)
            return &c;
    return nullptr;
}

void TPuttzentrale::Log(std::string_view Text, std::string_view Direction, const std::string& From,
                        TLog::TKind Kind) {
    if (!FLog || !FLog->Wants(Kind))
        return;
    FLine.clear();
    AppendWire(FLine, Text);
    FLine.append(Direction);
    FLine.append(From);
    FLog->Add(FLine, Kind);
}

void TPuttzentrale::LogReply(std::string_view Reply, const std::string& To, TLog::TKind Kind) {
    constexpr std::size_t shown = 1024;
    Log(Reply.substr(0, shown), Reply.size() > shown ? " … to " : " to ", To, Kind);
}

void TPuttzentrale::LineReceived(TPeerId Peer, std::string_view Line) {
    CheckClock();
    const std::size_t space = Line.find(' ');
    const std::string_view command = space == std::string_view::npos ? Line : Line.substr(0, space);
    const TCommand* const c = Find(command);
    TRequest r{Peer,
               FServer.Name(Peer),
               space == std::string_view::npos ? Line : Line.substr(space + 1),
               space != std::string_view::npos,
               SlotOf(Peer),
               FReply,
               c && c->Poll,
               {},
               {}};
    FTallied = false;
    if (c)
        (this->*c->Handler)(r);
    else
        FReply.assign(ReplyUnknownCommand);
    if (!r.Poll)
        UpdateShotClock(); // a join, a start or a shot may start or stop it

    // Logged once the reply is known: an accepted shot is an event, a refused one is not.
    const TLog::TKind kind = r.Poll ? TLog::TKind::Poll : TLog::TKind::Event;
    // A refused event is summarised by its reason, never logged line by line.
    const bool refused = kind == TLog::TKind::Event && !r.Later && TAbweisungen::Refusal(FReply);
    if (refused && !FTallied)
        Refused(c ? c->Name : std::string_view(), Line.empty(), Peer);
    if (!refused)
        Log(r.LogLine.empty() ? Line : r.LogLine, " from ", r.From, kind);
    if (r.Later)
        return;
    FServer.Send(Peer, FReply);
    if (!refused)
        LogReply(r.LogReply.empty() ? std::string_view(FReply) : r.LogReply, r.From, kind);
    if (FRefreshAfterReply != NoPeer) {
        FAbo.Refresh(FRefreshAfterReply, false);
        FRefreshAfterReply = NoPeer;
    }
}

// A connection without a slot watches; its nickname is only for chat, so
// it need not be unique.
void TPuttzentrale::Subscribe(TRequest& R) {
    const bool spectator = R.Slot == NoSlot;
    if (spectator && !FPassword.empty() && !FAdmitted.count(R.Peer)) {
        R.Reply.assign(ReplySpectatorPassword);
        return;
    }
    if (spectator && R.HasArg && !ValidNickname(R.Arg)) {
        R.Reply.assign(ReplySpectatorNickname);
        return;
    }
    if (spectator && !FAbo.Has(R.Peer) && Spectators() >= FMaxSpectators) {
        R.Reply.assign(ReplyTooManySpectators);
        return;
    }
    FAbo.Add(R.Peer, spectator && R.HasArg ? R.Arg : std::string_view(), FPlayers, RoundWord(), Spectators());
    R.Reply.assign(ReplySubscribed);
    R.Reply.push_back(' ');
    R.Reply.append(std::to_string(FAbo.StepNumber()));
    FRefreshAfterReply = R.Peer;
}

void TPuttzentrale::Chat(TRequest& R) {
    const bool spectator = R.Slot == NoSlot;
    const std::string_view name =
        spectator ? FAbo.Name(R.Peer) : std::string_view(FPlayers[std::size_t(R.Slot)].Name);
    if (name.empty()) {
        R.Reply.assign(ReplyChatNoName);
        return;
    }
    const TChatCheck check = R.HasArg ? CheckChat(R.Arg) : TChatCheck::Empty;
    if (check != TChatCheck::Ok) {
        R.Reply.assign(check == TChatCheck::TooLong ? ReplyChatTooLong : ReplyChatInvalid);
        return;
    }
    if (!FAbo.MayChat(R.Peer, Now())) {
        R.Reply.assign(ReplyChatTooFast);
        return;
    }
    FAbo.Chat(name, spectator, R.Arg);
    R.Reply.assign(ReplyOk);
    if (FLog) {
        FLine.clear();
        AppendWire(FLine, name);
        FLine.append(spectator ? " (Zuschauer) sagt: " : " sagt: ");
        AppendWire(FLine, R.Arg);
        FLog->Add(FLine);
    }
}

void TPuttzentrale::Hello(TRequest& R) {
    if (R.Arg == Version) {
        R.Reply.assign(ReplyOk);
    } else {
        R.Reply.assign(ReplyVersionRefused);
        R.Reply.append(Version);
    }
}

void TPuttzentrale::GetMap(TRequest& R) {
    R.Reply.assign(ReplyMap);
    R.Reply.push_back(' ');
    R.Reply.append(CurrentHole().File);
}

void TPuttzentrale::IsFinished(TRequest& R) {
    const bool finished = R.Slot != NoSlot && FPlayers[std::size_t(R.Slot)].Finished();
    R.Reply.assign(!FCourse.HasHole() || finished ? ReplyYes : ReplyNo);
}

void TPuttzentrale::IsStarted(TRequest& R) {
    R.Reply.assign(Started() ? ReplyYes : ReplyNo);
}

void TPuttzentrale::Join(TRequest& R) {
    std::string_view nickname = R.Arg;
    std::string_view token;
    const std::size_t space = R.Arg.find(' ');
    if (space != std::string_view::npos) {
        nickname = R.Arg.substr(0, space);
        token = R.Arg.substr(space + 1);
        FLogLine.assign(CmdJoin);
        FLogLine.push_back(' ');
        FLogLine.append(nickname);
        FLogLine.append(" (Token)");
        R.LogLine = FLogLine;
    }
    if (!FPassword.empty() && !FAdmitted.count(R.Peer)) {
        FReply.assign(ReplyPasswordRequired);
        return;
    }
    // A token only ever reclaims; with a space a name was never valid.
    // "JOIN name " has an empty token, not no token: a space is never part of a name.
    const bool hasToken = space != std::string_view::npos;
    if (!ValidNickname(nickname) || (hasToken && (!IsToken(token) || R.Slot != NoSlot))) {
        FReply.assign(ReplyInvalidNickname);
        return;
    }
    const int holder = FindByName(nickname);
    if (holder != NoSlot && holder != R.Slot) {
        FReply.assign(ReplyNicknameTaken);
        return;
    }
    const auto kept =
        std::find_if(FKept.begin(), FKept.end(), [&](const TKept& k) { return k.Name == nickname; });
    const bool tokenHeld = kept != FKept.end() && !kept->Token.empty();
    if (!token.empty() && !tokenHeld) {
        FReply.assign(ReplyInvalidNickname);
        return;
    }
    if (!token.empty() && !Ausweis::SameSecret(token, kept->Token)) {
        WrongToken(R);
        return;
    }
    if (R.Slot != NoSlot) {
        if (kept != FKept.end()) {
            FReply.assign(ReplyNicknameTaken);
            return;
        }
        Rename(R.Slot, nickname);
        return;
    }
    if (tokenHeld && token.empty()) {
        FReply.assign(ReplyNicknameTaken); // the name alone is no longer who they are
        return;
    }
    const std::string& address = FServer.AddressKey(R.Peer);
    if (TooManyFrom(address)) {
        FReply.assign(ReplyTooManyFromAddress);
        Tally(FTooManyTally, address, "JOIN abgewiesen: zu viele Spieler von einer Adresse");
        return;
    }
    // Only a token holder coming back takes no new room: they are kept already.
    if (!tokenHeld && !Verwahrung::RoomForOneMore(KeepCounts(address), MaxKept,
                                                  PlayersLimited(address) ? FMaxPlayersPerAddress : 0)) {
        FReply.assign(ReplyServerBusy);
        return;
    }
    int slot = NoSlot;
    if (kept != FKept.end() && !FPlayers[std::size_t(kept->Slot)].Occupied())
        slot = kept->Slot;
    else
        slot = FindByName(FreeName);
    if (slot == NoSlot) {
        FReply.assign(ReplyServerFull);
        return;
    }
    if (kept != FKept.end()) {
        const TKept back = *kept;
        FKept.erase(kept);
        Seat(R.Peer, slot, nickname, &back);
    } else {
        Seat(R.Peer, slot, nickname, nullptr);
    }
}

void TPuttzentrale::WrongToken(TRequest& R) {
    FReply.assign(ReplyNicknameTaken);
    const std::string& address = FServer.AddressKey(R.Peer);
    Tally(FWrongTokenTally, address, "JOIN mit falschem Token");
    if (!FServer.Spend(R.Peer))
        FServer.Close(R.Peer, "zu viele falsche Tokens von dieser Adresse, Verbindung geschlossen");
}

bool TPuttzentrale::PlayersLimited(const std::string& Address) const {
    return FMaxPlayersPerAddress > 0 && (FLoopbackPlayersLimited || !Grenzen::IsLoopback(Address));
}

bool TPuttzentrale::TooManyFrom(const std::string& Address) const {
    return PlayersLimited(Address) && KeepCounts(Address).SeatedHere >= FMaxPlayersPerAddress;
}

Verwahrung::TCounts TPuttzentrale::KeepCounts(const std::string& Address) const {
    Verwahrung::TCounts c;
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPeerId peer = FHolder[std::size_t(i)]; peer != NoPeer) {
            ++c.Seated;
            c.SeatedHere += FServer.AddressKey(peer) == Address ? 1 : 0;
        }
    for (const TKept& k : FKept)
        if (!k.Token.empty()) {
            ++c.KeptWithToken;
            c.KeptWithTokenHere += k.Address == Address ? 1 : 0;
        }
    return c;
}

void TPuttzentrale::Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What) {
    FTallied = true;
    if (const auto line = Tally.Add(Address, Now(), What); line && FLog)
        FLog->Add(*line);
}

void TPuttzentrale::Refused(std::string_view Command, bool EmptyLine, TPeerId Peer) {
    const std::string reason = TAbweisungen::Reason(Command, EmptyLine, FReply);
    if (const auto line = FRefusals.Add(reason, FServer.AddressKey(Peer), Now()); line && FLog)
        FLog->Add(*line);
}

void TPuttzentrale::FlushTallies() {
    const std::int64_t now = Now();
    const std::pair<Grenzen::TTally*, const char*> tallies[] = {
        {&FTooManyTally, "JOIN abgewiesen: zu viele Spieler von einer Adresse"},
        {&FWrongTokenTally, "JOIN mit falschem Token"},
        {&FWrongPasswordTally, "falsches Passwort"}};
    for (const auto& [tally, what] : tallies)
        if (const auto line = tally->Due(now, what); line && FLog)
            FLog->Add(*line);
    FRefusals.Due(now, [this](const std::string& Line) {
        if (FLog)
            FLog->Add(Line);
    });
    if (FBudget)
        FBudget->Due();
    FGuesses.Prune(now);
}

void TPuttzentrale::GetToken(TRequest& R) {
    if (R.Slot == NoSlot) {
        R.Reply.assign(ReplyNo);
        return;
    }
    std::string& token = FToken[std::size_t(R.Slot)];
    try {
        if (token.empty())
            token = Ausweis::NewToken();
    } catch (const std::exception& e) {
        R.Reply.assign(ReplyNo);
        Note({}, std::string("GETTOKEN: ") + e.what());
        return;
    }
    R.Reply.assign(ReplyToken);
    R.Reply.push_back(' ');
    R.Reply.append(token);
    FLogLine.assign(ReplyToken);
    FLogLine.append(" (Token)");
    R.LogReply = FLogLine;
}

void TPuttzentrale::Password(TRequest& R) {
    R.LogLine = "PASSWORD (Passwort)";
    if (FPassword.empty()) {
        R.Reply.assign(ReplyOk); // an open table: nothing to check
        return;
    }
    const std::string& address = FServer.AddressKey(R.Peer);
    const std::int64_t now = Now();
    // Without guesses left the secret is not even compared: a guess then tells nothing.
    const bool may = FGuesses.May(address, now);
    if (may && Ausweis::SameSecret(R.Arg, FPassword)) {
        FAdmitted.insert(R.Peer);
        R.Reply.assign(ReplyOk);
        return;
    }
    if (may)
        FGuesses.Wrong(address, now);
    R.Reply.assign(ReplyWrongPassword);
    Tally(FWrongPasswordTally, address, "falsches Passwort");
}

void TPuttzentrale::Rename(int Slot, std::string_view Nickname) {
    TPlayer& p = FPlayers[std::size_t(Slot)];
    FCards.Rename(p.Name, Nickname);
    p.Name = Nickname;
    Changed();
    FReply.assign(ReplyJoined);
    FReply.push_back(' ');
    FReply.append(p.Color);
    FReply.push_back(' ');
    FReply.append(CurrentHole().File);
}

// A newcomer starts on the tee; a player coming back (Back) finds ball and
// strokes as they left them, the ball at rest.
void TPuttzentrale::Seat(TPeerId Peer, int Slot, std::string_view Nickname, const TKept* Back) {
    TPlayer& p = FPlayers[std::size_t(Slot)];
    p.Id = FServer.Name(Peer);
    p.VX = p.VY = p.Speed = 0.0;
    p.Pos = Back ? Back->Pos : FCourse.GetStartPos();
    p.Shots = Back ? Back->Shots : 0;
    p.Holed = Back && Back->Holed;
    p.Lifted = Back && Back->Lifted;
    p.CanShoot = FPhase == TPhase::Playing && !p.Finished();
    FToken[std::size_t(Slot)] = Back ? Back->Token : std::string();
    FSlotOf[Peer] = Slot;
    FHolder[std::size_t(Slot)] = Peer;
    p.Name = Nickname;
    FCards.Card(Nickname, [this](std::string_view N) { return Seated(N); });
    if (!Back)
        FCards.FillMissed(Nickname, FHole + (FPhase == TPhase::RoundOver ? 1 : 0), FMaxStrokes);
    FEmptyUntil = Never;
    Schedule();
    Rename(Slot, Nickname);
    CheckRoundOver(); // one who holed out may come back to a round everyone else finished
}

void TPuttzentrale::Leave(TPeerId Peer) {
    const auto it = FSlotOf.find(Peer);
    if (it == FSlotOf.end())
        return;
    const int slot = it->second;
    FSlotOf.erase(it);
    TPlayer& p = FPlayers[std::size_t(slot)];
    if (FHolder[std::size_t(slot)] != Peer || !p.Occupied())
        return;
    FHolder[std::size_t(slot)] = NoPeer;
    const bool kept = FPhase != TPhase::Waiting && FGrace > 0;
    if (kept)
        Keep(p, slot, FToken[std::size_t(slot)], FServer.AddressKey(Peer));
    FToken[std::size_t(slot)].clear();
    Note(p.Name, kept ? " ist gegangen; Kugel und Schläge bleiben " + std::to_string(FGrace / 1000) +
                            " s für die Rückkehr"
                      : std::string(" ist gegangen"));
    p.Name = FreeName;
    p.VX = p.VY = p.Speed = 0.0;
    Changed();
    if (FPhase != TPhase::Waiting && TableEmpty())
        TableEmptied();
    else
        CheckRoundOver(); // the last one still out on the course may have gone for good
}

void TPuttzentrale::Keep(const TPlayer& Player, int Slot, const std::string& Token,
                         const std::string& Address) {
    MakeKeepRoom(!Token.empty(), Address);
    // A rolling ball rests where it was; at rest on a hole pixel it drops,
    // elsewhere its last allowed stroke lifts its player.
    TPlayer rest = Player;
    rest.VX = rest.VY = rest.Speed = 0.0;
    DropIntoHole(rest, FCourse);
    if (FPhase == TPhase::Playing && FCourse.HasHole() && !rest.Finished() && FRules.OverLimit(rest.Shots))
        Lift(rest.Name, rest.Shots, rest.Lifted, "Schlaglimit");
    FKept.push_back(TKept{Player.Name, Slot, rest.Pos, rest.Shots, rest.Holed, rest.Lifted, Now() + FGrace,
                          Token, Address});
    Schedule();
}

// Join-and-drop bots must not push out someone who took a token: those go
// only for their own address's bound, or when the list is full of tokens.
void TPuttzentrale::MakeKeepRoom(bool Token, const std::string& Address) {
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
        if (countOf(mine) >= FMaxPlayersPerAddress)
            FKept.erase(oldestOf(mine));
    }
    if (FKept.size() < MaxKept)
        return;
    auto victim = oldestOf(tokenless);
    if (victim == FKept.end()) {
        // Only tokens: the oldest of the address that holds the most of them.
        std::unordered_map<std::string_view, std::size_t> per;
        std::string_view most;
        for (const TKept& k : FKept)
            if (++per[k.Address] > per[most])
                most = k.Address;
        victim = oldestOf([&](const TKept& k) { return k.Address == most; });
    }
    FKept.erase(victim);
}

bool TPuttzentrale::TableEmpty() const {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Occupied())
            return false;
    return true;
}

// A game whose table is empty ends after the grace period; with 0 at once.
void TPuttzentrale::TableEmptied() {
    FEmptyUntil = Now() + FGrace;
    Schedule();
    CheckClock();
}

void TPuttzentrale::CheckRoundOver() {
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
    RecordHole(); // a latecomer's missed hole then counts by these scores
    Note({}, lifted ? "Runde vorbei: alle sind eingelocht oder aufgenommen"
                    : "Runde vorbei: alle sind eingelocht");
}

bool TPuttzentrale::LiftAtStrokeLimit() {
    if (FPhase != TPhase::Playing || !FCourse.HasHole() || FRules.MaxStrokes == 0)
        return false;
    bool any = false;
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = FPlayers[std::size_t(i)];
        // At rest with the right to shoot: the last stroke has come to rest outside the hole.
        if (p.Occupied() && p.CanShoot && !p.Finished() && FRules.OverLimit(p.Shots)) {
            p.CanShoot = false;
            Lift(p.Name, p.Shots, p.Lifted, "Schlaglimit");
            any = true;
        }
    }
    return any;
}

std::optional<std::string_view> TPuttzentrale::LoneAtRest() const {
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

void TPuttzentrale::UpdateShotClock() {
    const bool runs = FPhase == TPhase::Playing && FCourse.HasHole() && FRules.ShotClock > 0;
    FShotClock.Update(runs ? LoneAtRest() : std::nullopt, Now());
    Schedule();
}

void TPuttzentrale::LiftByClock() {
    const std::string name = FShotClock.Subject();
    FShotClock.Update(std::nullopt, Now());
    const auto lone = LoneAtRest();
    if (FPhase != TPhase::Playing || !lone || *lone != name)
        return; // the table changed without the clock hearing of it: nothing is due
    const std::string why = std::to_string(FRules.ShotClock) + " s ohne Schlag";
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

void TPuttzentrale::Lift(std::string_view Name, std::int32_t& Shots, bool& Lifted, std::string_view Why) {
    const std::int32_t played = Shots;
    Shots = FRules.LiftedStrokes(played);
    Lifted = true;
    Note(Name, " ist aufgenommen nach " + std::to_string(played) +
                   (played == 1 ? " Schlag (" : " Schlägen (") + std::string(Why) + "), gewertet mit " +
                   std::to_string(Shots));
}

void TPuttzentrale::Note(std::string_view Name, std::string_view Text) {
    if (!FLog)
        return;
    FLine.clear();
    AppendWire(FLine, Name);
    FLine.append(Text);
    FLog->Add(FLine);
}

void TPuttzentrale::Start(TRequest& R) {
    (void)R;
    if (FPhase == TPhase::Playing) {
        FReply.assign(ReplyGameStarted);
        return;
    }
    if (FPhase == TPhase::RoundOver)
        NextHole();
    FPhase = TPhase::Playing;
    const TBallPos tee = FCourse.GetStartPos();
    // Who took a token stays kept for the next round, on the tee like everyone.
    std::erase_if(FKept, [](const TKept& k) { return k.Token.empty(); });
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
    FReply.assign(ReplyOk);
    if (TableEmpty())
        TableEmptied();
    else
        Schedule();
}

void TPuttzentrale::Shot(TRequest& R) {
    FAbo.BallsDue();
    FReply.assign(ReplyBallInAction);
    if (R.Slot == NoSlot)
        return;
    TPlayer& p = FPlayers[std::size_t(R.Slot)];
    if (!p.CanShoot || p.Finished())
        return;
    const auto shot = ParseShot(R.Arg);
    if (!shot)
        return;
    FReply.assign(ReplyOk);
    R.Poll = false;
    const double vx = shot->X / ShotScale;
    const double vy = shot->Y / ShotScale;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!RollsAtSpeed(speed)) {
        // Too weak to roll: nothing would ever give the shot back, so the player keeps it.
        p.VX = p.VY = p.Speed = 0.0;
        return;
    }
    p.CanShoot = false;
    p.VX = vx;
    p.VY = vy;
    p.Speed = speed;
    if (p.Shots < std::numeric_limits<std::int32_t>::max())
        ++p.Shots;
    Changed();
}

void TPuttzentrale::CanShoot(TRequest& R) {
    const bool can = R.Slot != NoSlot && FPlayers[std::size_t(R.Slot)].CanShoot;
    FReply.assign(can ? ReplyYes : ReplyNo);
}

void TPuttzentrale::GetColors(TRequest& R) {
    R.Reply.assign(List(TList::Colors));
}

void TPuttzentrale::GetPlayers(TRequest& R) {
    R.Reply.assign(List(TList::Players));
}

void TPuttzentrale::GetPositions(TRequest& R) {
    R.Reply.assign(List(TList::Positions));
}

void TPuttzentrale::GetShots(TRequest& R) {
    R.Reply.assign(List(TList::Shots));
}

// Every client asks for the same lists many times between two changes:
// each is built once per change.
const std::string& TPuttzentrale::List(TList Kind) {
    const auto k = std::size_t(Kind);
    std::string& out = FLists[k];
    if (FListValid[k])
        return out;
    FListValid[k] = true;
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

void TPuttzentrale::Changed() {
    FListValid.fill(false);
}

void TPuttzentrale::RecordHole() {
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied())
            FCards.Record(p.Name, FHole, p.Shots);
}

void TPuttzentrale::NextHole() {
    RecordHole(); // also those who came back after the round was over
    const int next = (FHole + 1) % FSet.Count();
    if (next == 0)
        FCards.Reset(FSet.Count()); // a new pass through the set
    ToHole(next);
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied())
            FCards.Card(p.Name, [this](std::string_view N) { return Seated(N); });
}

void TPuttzentrale::ToHole(int Index) {
    FHole = Index;
    FCourse = FSet.Hole(Index).Course;
    if (FSet.Count() > 1)
        Note({}, HoleTitle());
}

std::string TPuttzentrale::HoleTitle() const {
    const TBahn& h = CurrentHole();
    return "Bahn " + std::to_string(FHole + 1) + " von " + std::to_string(FSet.Count()) + " · Par " +
           std::to_string(h.Par) + " · " + h.Name;
}

void TPuttzentrale::GetCourse(TRequest& R) {
    FDownloads->Describe(FHole, R.Reply);
}

void TPuttzentrale::GetChunk(TRequest& R) {
    if (!FServer.Hold(R.Peer)) {
        FDownloads->Chunk(R.Arg, R.Reply, Now());
        return;
    }
    R.Later = FDownloads->Queue(R.Peer, R.Arg, R.Reply);
    if (!R.Later) {
        FServer.Resume(R.Peer);
        return;
    }
    ScheduleDownloads();
}

// One chunk a wake-up, after everyone else's requests: the players' replies
// never wait behind a row of chunks.
void TPuttzentrale::ServeDownloads() {
    FDownloadsDue = false;
    if (const TPeerId peer = FDownloads->Next(Now(), FReply); peer != NoPeer) {
        FServer.Resume(peer);
        FServer.Send(peer, FReply);
        LogReply(FReply, FServer.Name(peer), TLog::TKind::Poll);
    }
    ScheduleDownloads();
}

void TPuttzentrale::ScheduleDownloads() {
    if (FDownloadsDue)
        return;
    const std::int64_t wait = FDownloads->WaitMs(Now());
    if (wait < 0)
        return;
    FDownloadsDue = true;
    TSchleife& loop = FServer.Loop();
    if (wait == 0)
        loop.Last([this] { ServeDownloads(); });
    else
        loop.After(wait, [this, &loop] { loop.Last([this] { ServeDownloads(); }); });
}

void TPuttzentrale::GetCard(TRequest& R) {
    R.Reply.assign(ReplyCard);
    char buf[16];
    auto number = [&](std::int64_t V) {
        const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, V);
        (void)ec;
        R.Reply.append(buf, ptr);
    };
    R.Reply.push_back(' ');
    number(FHole + 1);
    R.Reply.push_back(' ');
    number(FSet.Count());
    for (int h = 0; h < FSet.Count(); ++h) {
        R.Reply.push_back(h == 0 ? ' ' : ',');
        number(FSet.Hole(h).Par);
    }
    const bool on = FPhase != TPhase::Waiting;
    for (int i = 1; i <= MaxPlayers; ++i) {
        const TPlayer& p = FPlayers[std::size_t(i)];
        if (!p.Occupied())
            continue;
        R.Reply.push_back(' ');
        R.Reply.append(p.Name);
        const std::vector<std::int32_t>* card = FCards.Find(p.Name);
        for (int h = 0; h < FSet.Count(); ++h) {
            R.Reply.push_back(h == 0 ? ' ' : ',');
            const std::int32_t s = card ? (*card)[std::size_t(h)] : TKarten::Unplayed;
            if (s != TKarten::Unplayed)
                number(s);
            else if (h == FHole && on)
                number(p.Shots);
            else
                R.Reply.append(CardUnplayed);
        }
    }
}

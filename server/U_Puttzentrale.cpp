/*
 * Builds the game server from its options, answers each received line through one command table
 * and steps the balls at its tables. LineReceived runs what is due, finds the command, checks its
 * admission and lets the handler write the shared FReply; logging, sending, saving and the removal
 * of empty tables follow. FSeats says which table a connection is at, null standing for the
 * default one, and FTables owns the others. CheckClock can destroy tables, so it runs before a
 * table reference is taken; TBusy scopes then put RemoveVacant off until the outermost one ends,
 * since a send can call back into Dropped.
 */
#include "U_Puttzentrale.h"

#include "U_Stummliste.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace Protokoll;

// The split is at the first space; whatever follows it, further spaces included, is read as y.
// "120 -3.5" gives X 120 and Y -3.5, while "120" has no space and gives none. A magnitude of
// exactly MaxShotComponent still passes.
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

namespace {

// A course set is called by its file's or folder's name; COURSES lists the
// names separated by spaces.
std::string SetName(const std::string& Path) {
    std::filesystem::path p(Path);
    // A path that ends in a separator, such as "kurse/", has an empty filename in std::filesystem;
    // its parent path "kurse" then supplies the folder's name.
    if (!p.has_filename())
        p = p.parent_path();
    std::string name = p.filename().string();
    // The ranges are spelled out so that the locale has no say, and bytes of UTF-8 letters fail. A
    // space must not pass, or one name would read as two in the list COURSES sends. The 64 counts
    // bytes.
    const bool fits = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
    if (!fits)
        throw TCourseError("Kurssatz „" + Path +
                           "“: der Name darf nur A-Z, a-z, 0-9, _, - und . enthalten (höchstens 64)");
    return name;
}

} // namespace

// The order of the body matters: secrets, bans and mutes are in place before Listen opens the
// port, and the course sets are loaded before the default table that needs the first of them. An
// exception leaves through C++'s destruction of the members already built, FServer among them.
// FMaxTables is at least 1 because the default table counts.
TPuttzentrale::TPuttzentrale(TLog* Log, const TOptions& Options)
    : FLog(Log), FMaxTables(std::max(1, Options.Tables.MaxTables)),
      FMaxPlayers(std::max(0, Options.Tables.MaxPlayers)),
      FMaxSpectators(int(std::clamp<std::int64_t>(Options.Limits.MaxSpectators, 0, INT32_MAX))),
      FMaxPlayersPerAddress(Options.Access.MaxPlayersPerAddress),
      FLoopbackPlayersLimited(Options.Access.LoopbackPlayersLimited), FServer(*this) {
    // From here on FLog is the budget around the caller's log, or stays null without one, which is
    // why uses of FLog test it. The clock function calls into FServer, which exists by now because
    // members are built before the body runs.
    if (Log) {
        FBudget = std::make_unique<TLogBudget>(
            *Log, [this] { return Now(); }, Options.LogRate);
        FLog = FBudget.get();
    }
    // Read before the port opens: a private table must not start open.
    if (!Options.Access.PasswordFile.empty()) {
        // Whatever standard exception the reader throws becomes a TPasswordFileError, which is
        // still a TServerError but lets the caller tell a bad file from a port failure.
        try {
            FPassword = Ausweis::ReadPasswordFile(Options.Access.PasswordFile);
        } catch (const std::exception& e) {
            throw TPasswordFileError(e.what());
        }
    }
    if (!Options.Access.AdminPasswordFile.empty()) {
        try {
            FModeration.AdminSecret = Ausweis::ReadPasswordFile(Options.Access.AdminPasswordFile);
        } catch (const std::exception& e) {
            throw TPasswordFileError(e.what());
        }
    }
    // Bans hold from the first connection on: from the database where one
    // keeps records, else from the file.
    FModeration.WallClock = Options.Access.WallClock;
    FModeration.BansFile = Options.Access.BansFile;
    FModeration.MutesFile = Options.Access.MutesFile;
    std::vector<TStumm> mutes;
    // A store that keeps records replaces both files: with their names cleared, the file branches
    // below are passed over. Stored prefixes are parsed and written out anew, so a network has one
    // spelling in Bans, and one that does not parse is left out.
    if (Options.Store && Options.Store->Keeps()) {
        FModeration.BansFile.clear();
        FModeration.MutesFile.clear();
        FModeration.BansInStore = true;
        // A name the wire could not carry is no name: BANS shows it.
        for (const TSperre& b : Options.Store->LoadBans(WallNow()))
            if (const auto net = TSperren::ParseNetwork(b.Prefix))
                FModeration.Bans.Add({TSperren::Text(*net), b.Until,
                                      ValidNickname(b.Name) ? b.Name : std::string(), b.Who, b.Reason});
        mutes = Options.Store->LoadMutes(WallNow());
    } else if (!FModeration.BansFile.empty()) {
        // A ban file that fails as a whole stops the start, since the server would otherwise let
        // banned addresses in. Single unreadable lines are only counted and reported.
        int skipped = 0;
        if (const std::string error = FModeration.Bans.Load(FModeration.BansFile, &skipped); !error.empty())
            throw TServerError(error);
        FModeration.Bans.Prune(WallNow());
        if (skipped > 0 && FLog)
            FLog->Report(LogText(QT_TRANSLATE_NOOP("Log", "Sperrliste „%1“: %2 unlesbare Zeilen übergangen"),
                                 {FModeration.BansFile, std::to_string(skipped)}),
                         TLog::TPriority::Warning);
    }
    // A mute matters less than a ban: a file that does not read costs a warning, not the start.
    if (int skipped = 0; !FModeration.MutesFile.empty()) {
        if (!Stummliste::Load(FModeration.MutesFile, mutes, &skipped) && FLog)
            FLog->Report(LogText(QT_TRANSLATE_NOOP("Log", "Stummliste „%1“ ist nicht lesbar"),
                                 {FModeration.MutesFile}),
                         TLog::TPriority::Warning);
        else if (skipped > 0 && FLog)
            FLog->Report(LogText(QT_TRANSLATE_NOOP("Log", "Stummliste „%1“: %2 unlesbare Zeilen übergangen"),
                                 {FModeration.MutesFile, std::to_string(skipped)}),
                         TLog::TPriority::Warning);
    }
    // The clock is exchanged before the port opens and before the default table and FStarted take
    // times from it; times from two different clocks could not be compared.
    if (Options.Clock)
        FServer.SetClock(Options.Clock);
    RestoreMutes(mutes);
    FServer.SetLimits(Options.Limits);
    if (Options.Listen)
        FServer.Listen(Options.Port, Options.ListenOn);
    // CoursePath comes first, so FSets.front() below is the default table's set.
    std::vector<std::string> paths{Options.CoursePath};
    paths.insert(paths.end(), Options.Tables.MoreCourses.begin(), Options.Tables.MoreCourses.end());
    for (const std::string& path : paths) {
        TCourseSet set;
        // The only set keeps its name whatever it is: a single table never lists it.
        set.Name = paths.size() == 1 ? std::filesystem::path(path).filename().string() : SetName(path);
        // Names must be unique because FindSet returns the first match; a second set of the same
        // name could never be chosen.
        if (FindSet(set.Name))
            throw TCourseError("Kurssatz „" + path + "“: ein anderer heißt schon „" + set.Name + "“");
        // Set and Downloads live on the heap, so only the pointers move when the entry goes into
        // FSets or the vector grows. References to the objects, such as those given to the tables,
        // stay good.
        set.Set = std::make_unique<TKurssatz>(TKurssatz::Load(path));
        set.Downloads = std::make_unique<TKursdienst>(*set.Set);
        FSets.push_back(std::move(set));
    }
    // Seconds are limited before the multiplication: INT32_MAX times 1000 still fits 64 bits. 120
    // becomes 120000, and a negative option becomes 0.
    FSettings.GraceMs = std::clamp<std::int64_t>(Options.RejoinGrace, 0, INT32_MAX) * 1000;
    FSettings.Rules = Options.Rules;
    FSettings.MaxPlayersPerAddress = FMaxPlayersPerAddress;
    FSettings.LoopbackPlayersLimited = FLoopbackPlayersLimited;
    const TCourseSet& first = FSets.front();
    // FSettings has to be filled in completely before this first table receives it.
    FDefault = std::make_unique<TSpieltisch>(std::string(Protokoll::DefaultTable), first.Name, *first.Set,
                                             *first.Downloads, FPassword, FSettings, FServer, FSeats, FLog);
    FReply.reserve(4096);
    FLine.reserve(4096);
    // Has to be set before SetRecords below, which passes the pointer's present value to the
    // table.
    FStore = Options.Store;
    FStarted = Now();
    FDefault->SetRecords(FStore, &FBoard);
    // A server on any free port is a new one every time: nothing of an earlier one is its own.
    if (Options.Port != 0)
        RestoreTables();
}

// A null table in the seat record means the default one; MoveTo writes it that way.
TSpieltisch& TPuttzentrale::TableOf(TPeerId Peer) const {
    TSpieltisch* t = FSeats.Of(Peer).Table;
    return t ? *t : *FDefault;
}

std::vector<const TSpieltisch*> TPuttzentrale::Tables() const {
    std::vector<const TSpieltisch*> out{FDefault.get()};
    for (const auto& [name, entry] : FTables)
        out.push_back(entry.Table.get());
    return out;
}

const TSpieltisch* TPuttzentrale::FindTable(std::string_view Name) const {
    if (Name == Protokoll::DefaultTable)
        return FDefault.get();
    // The map's std::less<> lets find take the string_view directly, without building a
    // std::string.
    const auto it = FTables.find(Name);
    return it == FTables.end() ? nullptr : it->second.Table.get();
}

std::vector<std::string> TPuttzentrale::CourseSets() const {
    std::vector<std::string> out;
    for (const TCourseSet& s : FSets)
        out.push_back(s.Name);
    return out;
}

const TPuttzentrale::TCourseSet* TPuttzentrale::FindSet(std::string_view Name) const {
    for (const TCourseSet& s : FSets)
        if (s.Name == Name)
            return &s;
    return nullptr;
}

// Name must not be in FTables yet: emplace would then insert nothing, the new table would be
// destroyed with its entry, and the returned reference would dangle.
TSpieltisch& TPuttzentrale::AddTable(std::string Name, const TCourseSet& Set, std::string Password) {
    auto table = std::make_unique<TSpieltisch>(Name, Set.Name, *Set.Set, *Set.Downloads, std::move(Password),
                                               FSettings, FServer, FSeats, FLog);
    // Taken before the pointer moves into the map; the table itself stays where it is on the heap.
    TSpieltisch& t = *table;
    t.SetRecords(FStore, &FBoard);
    FTables.emplace(std::move(Name), TTableEntry{std::move(table), TSpieltisch::Never, FNewSlice});
    // Hands out slices in turn: with five slices new tables get 1, 2, 3, 4, 0, 1 and so on, which
    // leaves slice 0, the default table's, until fifth.
    FNewSlice = (FNewSlice + 1) % StepSlices;
    return t;
}

// Steps all tables in one call, whatever their slice, and leaves FSlice alone. MoveSlice is the
// spread-out counterpart.
void TPuttzentrale::MoveBalls() {
    CheckClock(); // tables due for removal go before anything refers to them
    const TBusy busy(*this);
    FlushTallies();
    TakeRounds();
    FDefault->Step();
    SaveTable(*FDefault);
    // A step can send, and a failed send can reach RemoveVacant through Dropped. Without the TBusy
    // scope above, that could erase the entry this loop stands on.
    for (auto& [name, entry] : FTables) {
        entry.Table->Step();
        SaveTable(*entry.Table);
    }
}

// Five successive calls step each table of a steady set once. The default table, the tallies and
// the store's rounds belong to slice 0, so they have their turn in one call of five.
void TPuttzentrale::MoveSlice() {
    const int slice = FSlice;
    FSlice = (FSlice + 1) % StepSlices;
    CheckClock(); // tables due for removal go before anything refers to them
    const TBusy busy(*this);
    if (slice == 0) {
        FlushTallies();
        TakeRounds();
        FDefault->Step();
        SaveTable(*FDefault);
    }
    for (auto& [name, entry] : FTables)
        if (entry.Slice == slice) {
            entry.Table->Step();
            SaveTable(*entry.Table);
        }
}

void TPuttzentrale::CheckClock() {
    FDefault->CheckClock();
    for (auto& [name, entry] : FTables)
        entry.Table->CheckClock();
    RemoveVacant();
    CloseShownOut();
}

bool TPuttzentrale::Vacant(const TSpieltisch& Table) const {
    // Both counts must be zero, subscribers and connections placed here. RemoveVacant asks only
    // about tables in FTables, whose own address is what the seat record holds.
    return Table.Abo().Count() == 0 && FSeats.At(&Table) == 0;
}

// A table others have made goes once nobody has been at it for the grace
// period; a connection that only chose it counts, so NEWTABLE and JOIN never
// race the removal.
TPuttzentrale::TBusy::~TBusy() {
    // Scopes nest, for instance when Drop runs inside a request. Only the end of the outermost one
    // carries out a removal that was put off.
    if (--FServer.FBusy == 0 && FServer.FRemovalDue)
        FServer.RemoveVacant();
}

void TPuttzentrale::RemoveVacant() {
    if (FBusy > 0) {
        FRemovalDue = true;
        return;
    }
    FRemovalDue = false;
    if (FTables.empty())
        return;
    const std::int64_t now = Now();
    for (auto it = FTables.begin(); it != FTables.end();) {
        TTableEntry& e = it->second;
        if (!Vacant(*e.Table)) {
            // Somebody is here again, so the next vacancy starts a full grace period instead of
            // continuing the old one.
            e.VacantSince = TSpieltisch::Never;
            ++it;
            continue;
        }
        if (e.VacantSince == TSpieltisch::Never)
            e.VacantSince = now;
        // With a grace of 120000 ms and a vacancy noted at 5000, the table stays through 124999
        // and goes at the first pass from 125000 on. With a grace of 0 the difference 0 is not
        // below it, so the table goes in the pass that finds it empty.
        if (now - e.VacantSince < FSettings.GraceMs) {
            ++it;
            continue;
        }
        // The iterator moves on before Drop erases the entry; erasing from a std::map invalidates
        // only iterators to the erased element.
        const auto gone = it++;
        e.Table->Note({}, LogText(QT_TRANSLATE_NOOP("Log", "Tisch aufgelöst: niemand mehr da")));
        Drop(gone);
    }
}

// Sends everybody at the table back to the default one, then destroys it. It does not test FBusy
// for itself; its own scope only holds back removals that its sends may bring about.
void TPuttzentrale::Drop(std::map<std::string, TTableEntry, std::less<>>::iterator It) {
    const TBusy busy(*this);
    TSpieltisch* const t = It->second.Table.get();
    // The connections are collected first, because the loop below changes both the seats and the
    // subscriptions that ForEach walks. A peer found in both is entered once.
    std::vector<TPeerId> there;
    FSeats.ForEach([&](TPeerId Peer, const TPlatz& Place) {
        if (Place.Table == t)
            there.push_back(Peer);
    });
    t->Abo().ForEach([&](TPeerId Peer) {
        if (std::find(there.begin(), there.end(), Peer) == there.end())
            there.push_back(Peer);
    });
    for (const TPeerId peer : there) {
        TPlatz& place = FSeats.Edit(peer);
        if (place.Slot != NoSlot)
            t->Leave(place.Slot, FServer.AddressKey(peer), false);
        t->Abo().Forget(peer);
        // At the default table the connection counts as admitted when its record has
        // ServerAdmitted set, or when that table has no password.
        MoveTo(peer, *FDefault, place.ServerAdmitted || !FDefault->Private());
        FServer.Send(peer, ReplyTableClosed);
        LogReply(*t, ReplyTableClosed, FServer.Name(peer), TLog::TKind::Event);
    }
    if (FStore)
        FStore->Forget(It->first);
    // Creators is keyed by name, so a left-over entry would give the old creator rights at a later
    // table of the same name.
    FModeration.Creators.erase(It->first);
    // Erasing comes last: It->first and t are used up to here, and both are invalid afterwards.
    FTables.erase(It);
}

// The default table is not in FTables, so its name gives false. Unlike RemoveVacant this does not
// wait for TBusy scopes, so it must not be called from within a loop over the tables.
bool TPuttzentrale::CloseTable(std::string_view Name) {
    const auto it = FTables.find(Name);
    if (it == FTables.end())
        return false;
    it->second.Table->Note({}, LogText(QT_TRANSLATE_NOOP("Log", "Tisch vom Betreiber geschlossen")));
    Drop(it);
    return true;
}

void TPuttzentrale::MoveTo(TPeerId Peer, TSpieltisch& Table, bool Admitted) {
    FSeats.MoveTo(Peer, &Table == FDefault.get() ? nullptr : &Table, Admitted);
}

bool TPuttzentrale::AdmittedAt(const TSpieltisch& Table, const TPlatz& Place) const {
    return !Table.Private() || Place.Admitted;
}

void TPuttzentrale::Leave(TPeerId Peer) {
    const TPlatz& place = FSeats.Of(Peer);
    if (place.Slot == NoSlot)
        return;
    TSpieltisch& table = TableOf(Peer);
    // The number is copied because the record is cleared before the table is told; a nested Leave
    // for the same peer then finds NoSlot and returns.
    const int slot = place.Slot;
    FSeats.Edit(Peer).Slot = NoSlot;
    table.Leave(slot, FServer.AddressKey(Peer));
}

void TPuttzentrale::Dropped(TPeerId Peer) {
    CheckClock();
    // Looked up after CheckClock, which may destroy tables, and before FSeats.Forget, which ends
    // the record that TableOf reads. The later steps need the table although the connection is
    // gone from it.
    TSpieltisch& table = TableOf(Peer);
    Leave(Peer);
    table.Abo().Forget(Peer);
    // A stream may be left at another table's set the connection came from.
    for (TCourseSet& set : FSets)
        set.Downloads->Forget(Peer);
    FFetches.erase(Peer);
    FStreamSince.erase(Peer);
    table.UpdateShotClock();
    FSeats.Forget(Peer);
    SaveTable(table);
    FModeration.Admins.erase(Peer);
    FModeration.ShownOut.erase(Peer);
    RemoveVacant(); // the grace period of a table left empty runs from now
}

void TPuttzentrale::Error(TPeerId Peer, std::string_view Message) {
    FLine = LogText(QT_TRANSLATE_NOOP("Log", "Fehler bei %1: %2"), {FServer.Name(Peer), Message});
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
    using S = TSecret;
    // The array is static, so the returned span stays valid after the call. A row whose argument
    // holds a secret must name its TSecret, because Loggable passes the line through whole without
    // it. The empty NoPlayer texts belong to rows without NeedsPlayer, where Admit does not read
    // them.
    static constexpr TCommand commands[] = {
        {CmdHello, &P::Hello, false, Anyone, "<version>", {}},
        {CmdJoin, &P::Join, false, Sealed, "<nickname> [<token>]", {}, S::AfterName},
        {CmdGetMap, &P::GetMap, true, Sealed, "", {}},
        {CmdGetColors, &P::GetColors, true, Sealed, "", {}},
        {CmdGetPlayers, &P::GetPlayers, true, Sealed, "", {}},
        {CmdStart, &P::Start, false, Sealed, "", {}},
        {CmdShot, &P::Shot, true, Sealed | NeedsPlayer, "<x> <y>", ReplyBallInAction},
        {CmdGetPositions, &P::GetPositions, true, Sealed, "", {}},
        {CmdCanShoot, &P::CanShoot, true, Sealed | NeedsPlayer, "", ReplyNo},
        {CmdIsFinished, &P::IsFinished, true, Sealed, "", {}},
        {CmdGetShots, &P::GetShots, true, Sealed, "", {}},
        {CmdIsStarted, &P::IsStarted, true, Sealed, "", {}},
        {CmdSubscribe, &P::Subscribe, false, Sealed, "[<nickname>]", {}},
        {CmdChat, &P::Chat, false, Sealed, "<text>", {}},
        {CmdGetCourse, &P::GetCourse, false, Sealed, "", {}},
        {CmdGetChunk, &P::GetChunk, true, Sealed, "<digest> <n>", {}},
        {CmdHoles, &P::Holes, true, Sealed, "", {}},
        {CmdSendHoles, &P::SendHoles, false, Sealed, "{ <digest> }", {}},
        {CmdGetCard, &P::GetCard, true, Sealed, "", {}},
        {CmdGetToken, &P::GetToken, true, Sealed | NeedsPlayer, "", ReplyNo},
        {CmdKept, &P::Kept, true, Sealed, "<nickname>", {}},
        {CmdPassword, &P::Password, false, Anyone, "<secret>", {}, S::All},
        {CmdTables, &P::ListTables, true, Anyone, "", {}},
        {CmdTable, &P::ChooseTable, false, Anyone, "<name>", {}},
        {CmdNewTable,
         &P::NewTable,
         false,
         Anyone,
         "<name> [<course set> [<password>]]",
         {},
         S::AfterTwoWords},
        {CmdCourses, &P::ListCourses, true, Anyone, "", {}},
        {CmdBoard, &P::ShowBoard, false, Anyone, "[<course set>]", {}},
        {CmdBest, &P::ShowBest, false, Anyone, "<nickname>", {}},
        {CmdStatus, &P::ShowStatus, true, Anyone, "", {}},
        {CmdPushShots, &P::PushShots, false, Sealed, "", {}},
        {CmdAdmin, &P::AdminLogin, false, Anyone, "<secret>", {}, S::All},
        {CmdKick, &P::KickRequest, false, NeedsAdmin | CreatorToo, "<name>[@<table>] [<reason>]", {}},
        {CmdBan,
         &P::BanRequest,
         false,
         NeedsAdmin,
         "<name>[@<table>]|<address>|<address>/<bits> [<minutes>] [<reason>]",
         {}},
        {CmdUnban, &P::UnbanRequest, false, NeedsAdmin, "<address>|<address>/<bits>|<name>", {}},
        {CmdBans, &P::ListBans, false, NeedsAdmin, "", {}},
        {CmdMute, &P::MuteRequest, false, NeedsAdmin | CreatorToo, "<name>[@<table>] [<minutes>]", {}},
        {CmdUnmute, &P::UnmuteRequest, false, NeedsAdmin | CreatorToo, "<name>[@<table>]|<address>", {}},
        {CmdSay, &P::SayRequest, false, NeedsAdmin, "<text>", {}},
    };
    return commands;
}

const TPuttzentrale::TCommand* TPuttzentrale::Find(std::string_view Command) {
    for (const TCommand& c : Commands())
        if (c.Name == Command)
            return &c;
    return nullptr;
}

bool TPuttzentrale::Admit(const TCommand& Command, TRequest& R) const {
    // The password comes before the other checks, so a connection outside a sealed table hears of
    // the password and not of its missing rights or slot.
    if ((Command.Admission & Sealed) && !AdmittedAt(R.Table, FSeats.Of(R.Peer))) {
        R.Reply.assign(Command.Name == CmdSubscribe ? ReplySpectatorPassword : ReplyPasswordRequired);
        return false;
    }
    // The creator's exception holds only for the table the connection is at now.
    if ((Command.Admission & NeedsAdmin) && !IsAdmin(R.Peer) &&
        !((Command.Admission & CreatorToo) && CreatorOf(R.Table) == R.Peer)) {
        R.Reply.assign(ReplyNotAllowed);
        return false;
    }
    if ((Command.Admission & NeedsPlayer) && R.Slot == NoSlot) {
        R.Reply.assign(Command.NoPlayer);
        return false;
    }
    return true;
}

// Tokens and passwords never reach the log: what follows the nickname of a
// JOIN, a PASSWORD's whole argument, NEWTABLE's password.
std::string_view TPuttzentrale::Loggable(const TCommand* Command, std::string_view Line) {
    if (!Command || Command->Secret == TSecret::None)
        return Line;
    // cut is where the visible part ends. "PASSWORD abc" is shown as "PASSWORD (Passwort)", "JOIN
    // Anna abc" as "JOIN Anna (Token)", and "NEWTABLE t1 kurs abc" as "NEWTABLE t1 kurs
    // (Passwort)". A JOIN or NEWTABLE with too few words for a secret is shown whole.
    std::size_t cut = Command->Secret == TSecret::All ? Command->Name.size() : Line.find(' ');
    if (cut == std::string_view::npos)
        return Line;
    std::string_view mark = " (Passwort)";
    switch (Command->Secret) {
    case TSecret::AfterName:
        cut = Line.find(' ', cut + 1);
        mark = " (Token)";
        break;
    case TSecret::AfterTwoWords:
        cut = Line.find(' ', cut + 1);
        // Without this test npos + 1 would wrap to 0, and the search would start over at the
        // beginning of the line and cut at the wrong space.
        cut = cut == std::string_view::npos ? cut : Line.find(' ', cut + 1);
        break;
    default:
        break;
    }
    if (cut == std::string_view::npos)
        return Line;
    // The returned view points into FLogLine and holds only until the next call; FLine cannot
    // serve here, since Log clears it before it reads the text.
    FLogLine.assign(Line.substr(0, cut));
    FLogLine.append(mark);
    return FLogLine;
}

void TPuttzentrale::Log(const TSpieltisch& Table, std::string_view Text, std::string_view Direction,
                        const std::string& From, TLog::TKind Kind) {
    // Asked before the line is put together, so a kind the log does not want costs no formatting.
    if (!FLog || !FLog->Wants(Kind))
        return;
    FLine.clear();
    Table.AppendPrefix(FLine);
    AppendWire(FLine, Text);
    FLine.append(Direction);
    FLine.append(From);
    FLog->Add(FLine, Kind);
}

void TPuttzentrale::LogReply(const TSpieltisch& Table, std::string_view Reply, const std::string& To,
                             TLog::TKind Kind) {
    constexpr std::size_t shown = 1024;
    // A reply of 1024 bytes is shown whole; from 1025 on the first 1024 appear, with an ellipsis
    // in the direction text.
    Log(Table, Reply.substr(0, shown), Reply.size() > shown ? " … to " : " to ", To, Kind);
}

void TPuttzentrale::LineReceived(TPeerId Peer, std::string_view Line) {
    if (FModeration.ShownOut.count(Peer))
        return;   // kicked or banned: nothing more is read
    CheckClock(); // tables due for removal go before anything refers to them
    const TBusy busy(*this);
    const std::size_t space = Line.find(' ');
    const std::string_view command = space == std::string_view::npos ? Line : Line.substr(0, space);
    const TCommand* const c = Find(command);
    // Stays the table the request came from, even when the handler moves the connection. The busy
    // scope keeps RemoveVacant from destroying it before the logging and saving below.
    TSpieltisch& table = TableOf(Peer);
    // "SHOT 3 4" gives the argument "3 4"; without a space Arg is the whole line and HasArg is
    // false. FReply still holds the previous reply, so a handler has to write it anew unless it
    // sets Later.
    TRequest r{Peer,
               FServer.Name(Peer),
               space == std::string_view::npos ? Line : Line.substr(space + 1),
               space != std::string_view::npos,
               table,
               FSeats.SlotOf(Peer),
               FReply,
               c && c->Poll,
               {}};
    // Cleared for each request; a handler that calls Tally sets it, and its refusal is then not
    // counted a second time by Refused.
    FTallied = false;
    if (!c)
        FReply.assign(ReplyUnknownCommand);
    else if (Admit(*c, r))
        (this->*c->Handler)(r);
    if (!r.Poll)
        table.UpdateShotClock(); // a join, a start or a shot may start or stop it

    // Logged once the reply is known: an accepted shot is an event, a refused one is not.
    // A request that moved the connection is logged at the table it came from.
    const TLog::TKind kind = r.Poll ? TLog::TKind::Poll : TLog::TKind::Event;
    // A refused event is summarised by its reason, never logged line by line.
    const bool refused = kind == TLog::TKind::Event && !r.Later && TAbweisungen::Refusal(FReply);
    if (refused && !FTallied)
        Refused(c ? c->Name : std::string_view(), Line.empty(), Peer);
    if (!refused)
        Log(table, Loggable(c, Line), " from ", r.From, kind);
    // Whoever sends the reply later also has to log it; the saving and the removal below are
    // passed over too.
    if (r.Later)
        return;
    FServer.Send(Peer, FReply);
    if (!refused)
        LogReply(table, r.LogReply.empty() ? std::string_view(FReply) : r.LogReply, r.From, kind);
    // The refresh waits until the reply has been sent, so a new subscriber reads the answer to
    // SUBSCRIBE before the first pushed table. The marker is cleared so that it serves one request
    // only.
    if (FRefreshAfterReply != NoPeer) {
        TableOf(FRefreshAfterReply).Abo().Refresh(FRefreshAfterReply, false);
        FRefreshAfterReply = NoPeer;
    }
    SaveTable(table);
    // The busy scope is still open, so this call only sets FRemovalDue; the pass over the tables
    // happens when the scope ends on return.
    RemoveVacant(); // a table this request left empty starts its grace period now
}

void TPuttzentrale::Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What) {
    // Set whether or not a line comes out or a log exists, since it records that the refusal was
    // counted, not that it was written.
    FTallied = true;
    // The callers' texts are marked for the log's language.
    if (const auto line = Tally.Add(Address, Now(), LogText(std::string(What).c_str())); line && FLog)
        FLog->Add(*line);
}

void TPuttzentrale::Refused(std::string_view Command, bool EmptyLine, TPeerId Peer) {
    // The reason is taken from FReply, so this has to run before another reply is written there.
    const std::string reason = TAbweisungen::Reason(Command, EmptyLine, FReply);
    if (const auto line = FRefusals.Add(reason, FServer.AddressKey(Peer), Now()); line && FLog)
        FLog->Add(*line);
}

// Writes the counts that have come due even if no further refusal arrives to push them out. One
// reading of the clock serves all tallies.
void TPuttzentrale::FlushTallies() {
    const std::int64_t now = Now();
    const std::pair<Grenzen::TTally*, const char*> tallies[] = {
        {&FTooManyTally, QT_TRANSLATE_NOOP("Log", "JOIN abgewiesen: zu viele Spieler von einer Adresse")},
        {&FWrongTokenTally, QT_TRANSLATE_NOOP("Log", "JOIN mit falschem Token")},
        {&FWrongPasswordTally, QT_TRANSLATE_NOOP("Log", "falsches Passwort")},
        {&FModeration.WrongTally, QT_TRANSLATE_NOOP("Log", "falsches Admin-Passwort")},
        {&FModeration.BannedTally, QT_TRANSLATE_NOOP("Log", "gesperrte Adresse abgewiesen")}};
    // Due runs before FLog is tested, so the tallies advance in the same way when there is no log.
    for (const auto& [tally, what] : tallies)
        if (const auto line = tally->Due(now, LogText(what)); line && FLog)
            FLog->Add(*line);
    FRefusals.Due(now, [this](const std::string& Line) {
        if (FLog)
            FLog->Add(Line);
    });
    // Comes after the tallies because their lines pass through the same budget and may be among
    // those left out.
    if (FBudget)
        FBudget->Due();
    FGuesses.Prune(now);
    FModeration.Guesses.Prune(now);
}

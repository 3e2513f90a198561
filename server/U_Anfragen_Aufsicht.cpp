// Keeping order: the admin login, kicks, bans, mutes and the server's own
// chat line, for remote admins, a player-made table's creator and the
// operator's window.
#include "U_Puttzentrale.h"

#include "U_Stummliste.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <chrono>

using namespace Protokoll;

namespace {

// The first word and the rest after one space.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view Text) {
    // Only the first space splits: "anna zu laut" gives "anna" and "zu laut". A leading space
    // gives an empty first word, which the handlers refuse.
    const std::size_t space = Text.find(' ');
    if (space == std::string_view::npos)
        return {Text, {}};
    return {Text.substr(0, space), Text.substr(space + 1)};
}

// A reason travels in "61 KICKED <reason>" and the ban file: a chat line's rules.
bool ValidReason(std::string_view Reason) {
    return Reason.empty() || CheckChat(Reason) == TChatCheck::Ok;
}

// Minutes when Word is a number; 0 for a word that is none; nullopt for a number out of range.
std::optional<std::int64_t> Minutes(std::string_view Word, bool& IsNumber) {
    // Set before any return, so the caller can tell a 0 that means "no number here" from a count
    // of minutes. "10x" is a word, not a number.
    IsNumber =
        !Word.empty() && std::all_of(Word.begin(), Word.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!IsNumber)
        return std::int64_t(0);
    const auto m = ReadWhole<std::int64_t>(Word);
    // A typed 0 is out of range, not "for ever": 0 is how the callers are told that no time was
    // given.
    if (!m || *m < 1 || *m > MaxModerationMinutes)
        return std::nullopt;
    return *m;
}

// An empty Table makes the key for a mute on every table. The line break parts the scope from the
// address, and KeepMute and Unmute cut the key at the first one.
std::string MuteKey(std::string_view Table, std::string_view Address) {
    std::string key(Table);
    key.push_back('\n');
    key.append(Address);
    return key;
}

} // namespace

// For ends that must outlast the process, as those of bans and kept mutes; running mutes and
// closing delays use Now() instead. Both count milliseconds.
std::int64_t TPuttzentrale::WallNow() const {
    if (FModeration.WallClock)
        return FModeration.WallClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TPeerId TPuttzentrale::PeerAt(const TSpieltisch& Table, int Slot) const {
    if (Slot == NoSlot)
        return NoPeer;
    // Seats are stored by connection, so the way back from a slot is a walk over them. A place
    // without a table means the default one, hence the substitution before comparing.
    TPeerId found = NoPeer;
    FSeats.ForEach([&](TPeerId Peer, const TPlatz& Place) {
        if (Place.Slot == Slot && (Place.Table ? Place.Table : FDefault.get()) == &Table)
            found = Peer;
    });
    return found;
}

TPeerId TPuttzentrale::CreatorOf(const TSpieltisch& Table) const {
    // The default table has no creator, so nobody but an admin can moderate there.
    if (&Table == FDefault.get())
        return NoPeer;
    const auto it = FModeration.Creators.find(Table.Name());
    return it == FModeration.Creators.end() ? NoPeer : it->second;
}

void TPuttzentrale::ShowOut(TPeerId Peer, std::string_view Line) {
    // The first last word stands: a second call neither sends another line nor puts off the
    // closing. Ban relies on this when BanNetwork meets the player just kicked.
    if (FModeration.ShownOut.count(Peer))
        return;
    TSpieltisch& table = TableOf(Peer);
    table.Abo().Forget(Peer); // nothing pushed after the last word
    FServer.Send(Peer, Line);
    // The peer may be gone already: a failed write drops it at once.
    if (FServer.Has(Peer))
        FModeration.ShownOut[Peer] = Now() + CloseDelayMs;
}

// Closed a moment after the line, not with it: closing a socket with unread
// bytes resets it, and the reset can take the line with it.
void TPuttzentrale::CloseShownOut() {
    if (FModeration.ShownOut.empty())
        return;
    const std::int64_t now = Now();
    // Gathered first, because erasing from the map while walking it would invalidate the loop's
    // iterator.
    std::vector<TPeerId> due;
    for (const auto& [peer, when] : FModeration.ShownOut)
        if (when <= now)
            due.push_back(peer);
    if (due.empty())
        return;
    const TBusy busy(*this);
    for (const TPeerId peer : due) {
        FModeration.ShownOut.erase(peer);
        FServer.Close(peer, "von der Aufsicht getrennt");
    }
}

void TPuttzentrale::Connected(TPeerId Peer) {
    // Looked up with the wall clock, in which the bans' ends are written. A banned connection
    // still gets its line and is closed by CloseShownOut like a kicked one.
    const TSperren::TSperre* ban = FModeration.Bans.Find(FServer.Address(Peer), WallNow());
    if (!ban)
        return;
    ShowOut(Peer, ReplyBanned);
    Tally(FModeration.BannedTally, FServer.AddressKey(Peer), "gesperrte Adresse abgewiesen");
}

bool TPuttzentrale::Kick(const TSpieltisch& Table, int Slot, std::string_view Reason, std::string_view Who) {
    if (!ValidReason(Reason))
        Reason = {}; // the window's text may hold what the wire must not
    const TPeerId peer = PeerAt(Table, Slot);
    if (peer == NoPeer)
        return false;
    TSpieltisch& table = TableOf(peer);
    // Copied, since the slot is given up below and the log note still needs the name.
    const std::string name = table.Player(Slot).Name;
    // Seat and table are put in order before ShowOut, whose write may already drop the peer. Only
    // the slot is cleared; the connection stays open until its delay is over.
    FSeats.Edit(peer).Slot = NoSlot;
    table.Leave(Slot, FServer.AddressKey(peer), false); // nobody keeps a kicked player's ball
    table.UpdateShotClock();
    std::string line(ReplyKicked);
    if (!Reason.empty()) {
        line.push_back(' ');
        line.append(Reason);
    }
    std::string note = LogText(QT_TRANSLATE_NOOP("Log", " hinausgeworfen von %1"), {Who});
    if (!Reason.empty())
        note += ": " + std::string(Reason);
    table.Note(name, note);
    ShowOut(peer, line);
    return true;
}

bool TPuttzentrale::BanNetwork(std::string_view Network, std::int64_t Minutes, std::string_view Reason,
                               std::string_view Who, std::string_view Name) {
    // Text that is no address or prefix ends here with nothing changed.
    const auto net = TSperren::ParseNetwork(Network);
    if (!net)
        return false;
    if (!ValidReason(Reason))
        Reason = {};
    // Holds the prefix as Text writes it, not as it was typed, so store, list and log share one
    // spelling. Until is wall time: 10 minutes add 600000 ms, and 0 means no end.
    TSperren::TSperre ban{TSperren::Text(*net), Minutes > 0 ? WallNow() + Minutes * 60000 : 0,
                          std::string(Name), std::string(Who), std::string(Reason)};
    std::string note = Minutes > 0
                           ? LogText(QT_TRANSLATE_NOOP("Log", "Gesperrt: %1 für %2 min von %3"),
                                     {ban.Prefix, std::to_string(Minutes), ban.Who})
                           : LogText(QT_TRANSLATE_NOOP("Log", "Gesperrt: %1 von %2"), {ban.Prefix, ban.Who});
    if (!Reason.empty())
        note += ": " + ban.Reason;
    if (FModeration.BansInStore) {
        // One row a network: the old one would come back when the new one ends.
        FStore->Lift(ban.Prefix);
        FStore->Write(TSperre{ban.Prefix, ban.Until, ban.Reason, ban.Who, WallNow(), ban.Name});
    }
    // The ban is moved away here; the note and the store's row, which read it, have to come
    // before.
    FModeration.Bans.Add(std::move(ban));
    SaveBans();
    FDefault->Note({}, note);
    // Whoever is on from there goes too; an admin keeps the connection they banned from.
    std::vector<TPeerId> there;
    // Gathered before anyone is put out, as a failed write can drop a connection in the middle of
    // the walk.
    for (const TPeerId peer : FServer.Peers()) {
        const auto address = TSperren::ParseAddress(FServer.Address(peer));
        if (address && TSperren::Contains(*net, *address) && !IsAdmin(peer))
            there.push_back(peer);
    }
    for (const TPeerId peer : there) {
        // A seated player goes through Kick so that the slot is freed and the reason told; anyone
        // else only gets the banned line.
        if (const int slot = SlotOf(peer); slot != NoSlot)
            Kick(TableOf(peer), slot, Reason, Who);
        else
            ShowOut(peer, ReplyBanned);
    }
    return true;
}

bool TPuttzentrale::Ban(const TSpieltisch& Table, int Slot, std::int64_t Minutes, std::string_view Reason,
                        std::string_view Who) {
    const TPeerId peer = PeerAt(Table, Slot);
    if (peer == NoPeer)
        return false;
    // Name and address are copied before Kick: afterwards the slot leads to no connection any
    // more, and the connection itself may be gone.
    const std::string name = Table.Player(Slot).Name;
    const std::string network = FServer.Address(peer);
    // Kicked before the ban is entered, so the player reads the kick with its reason. BanNetwork
    // then finds the same connection without a slot, and ShowOut leaves it alone.
    Kick(Table, Slot, Reason, Who);
    // The entry names the player, so UNBAN takes the name too.
    BanNetwork(network, Minutes, Reason, Who, name);
    return true;
}

bool TPuttzentrale::Unban(std::string_view Key, std::string_view Who) {
    // Key may be a prefix or a player's name. Remove answers with the prefix of the entry it took
    // out, and the store's row is lifted by that.
    const auto prefix = FModeration.Bans.Remove(Key);
    if (!prefix)
        return false;
    if (FModeration.BansInStore)
        FStore->Lift(*prefix);
    SaveBans();
    FLine = "Sperre aufgehoben: ";
    AppendWire(FLine, Key);
    FLine += " von " + std::string(Who);
    FDefault->Note({}, FLine);
    return true;
}

void TPuttzentrale::SaveBans() {
    // Ended bans are dropped from memory even when there is no file to write, and never reach the
    // file.
    FModeration.Bans.Prune(WallNow());
    if (FModeration.BansFile.empty())
        return;
    if (const std::string error = FModeration.Bans.Save(FModeration.BansFile); !error.empty() && FLog)
        FLog->Report(error, TLog::TPriority::Warning);
}

bool TPuttzentrale::Mute(const TSpieltisch& Table, int Slot, std::int64_t Minutes, std::string_view Who,
                         bool OnlyThere) {
    const TPeerId peer = PeerAt(Table, Slot);
    if (peer == NoPeer)
        return false;
    // The mute hangs on the address, not on the player: a new name or a new connection from there
    // does not end it, and others who share the address key are silent too.
    const std::string key = MuteKey(OnlyThere ? Table.Name() : std::string(), FServer.AddressKey(peer));
    // Ends on the server's clock: 5 minutes are Now() + 300000, and 0 lasts until it is lifted.
    // KeepMute notes the same end in wall time for the next start.
    FModeration.Mutes[key] = Minutes > 0 ? Now() + Minutes * 60000 : 0;
    KeepMute(key, Minutes, Who);
    const std::string note = Minutes > 0
                                 ? LogText(QT_TRANSLATE_NOOP("Log", " stummgeschaltet von %1 für %2 min"),
                                           {Who, std::to_string(Minutes)})
                                 : LogText(QT_TRANSLATE_NOOP("Log", " stummgeschaltet von %1"), {Who});
    TableOf(peer).Note(Table.Player(Slot).Name, note);
    return true;
}

bool TPuttzentrale::Unmute(std::string_view AddressKey, std::string_view Who) {
    const std::size_t before = FModeration.Mutes.size();
    std::erase_if(FModeration.Mutes, [&](const auto& Entry) {
        const std::string& key = Entry.first;
        // Compares only the part behind the line break, so the mute for all tables and those of
        // single tables go together.
        if (key.substr(key.find('\n') + 1) != AddressKey)
            return false;
        // DropMute touches KeptMutes and not the map being walked, which is why it may be called
        // from inside erase_if.
        DropMute(key);
        return true;
    });
    if (FModeration.Mutes.size() == before)
        return false;
    FLine = "Stummschaltung aufgehoben: ";
    AppendWire(FLine, AddressKey);
    FLine += " von " + std::string(Who);
    FDefault->Note({}, FLine);
    return true;
}

void TPuttzentrale::KeepMute(const std::string& Key, std::int64_t Minutes, std::string_view Who) {
    // Takes apart what MuteKey joined: the scope in front, possibly empty, and the address behind.
    const std::size_t cut = Key.find('\n');
    TStumm mute{Key.substr(0, cut), Key.substr(cut + 1), Minutes > 0 ? WallNow() + Minutes * 60000 : 0,
                std::string(Who), WallNow()};
    if (FModeration.BansInStore)
        FStore->Write(mute);
    // Replaces an earlier mute with the same key, so muting again sets a new end. The store is
    // written first because the entry is moved here.
    FModeration.KeptMutes.insert_or_assign(Key, std::move(mute));
    SaveMutes();
}

void TPuttzentrale::DropMute(const std::string& Key) {
    const auto it = FModeration.KeptMutes.find(Key);
    if (it == FModeration.KeptMutes.end())
        return;
    // Before the erase, which destroys the scope and address read here.
    if (FModeration.BansInStore)
        FStore->Unmute(it->second.Scope, it->second.Address);
    FModeration.KeptMutes.erase(it);
    SaveMutes();
}

void TPuttzentrale::SaveMutes() {
    // With a store each mute is written and lifted there singly, and no file is kept.
    if (FModeration.MutesFile.empty() || FModeration.BansInStore)
        return;
    const std::int64_t now = WallNow();
    // Drops only mutes whose time is over; an Until of 0 has no end and stays.
    std::erase_if(FModeration.KeptMutes,
                  [now](const auto& Entry) { return Entry.second.Until != 0 && Entry.second.Until <= now; });
    std::vector<TStumm> mutes;
    for (const auto& [key, mute] : FModeration.KeptMutes)
        mutes.push_back(mute);
    // A failed write is reported and nothing more: the mutes stay in force, and the next change
    // writes the whole list again.
    if (std::string why; !Stummliste::Save(FModeration.MutesFile, mutes, why) && FLog)
        FLog->Report(LogText(QT_TRANSLATE_NOOP("Log", "Stummliste „%1“ nicht geschrieben: %2"),
                             {FModeration.MutesFile, why}),
                     TLog::TPriority::Warning);
}

// Their minutes ran on the wall clock while the server was away; here they run on the server's.
void TPuttzentrale::RestoreMutes(const std::vector<TStumm>& Mutes) {
    const std::int64_t wall = WallNow();
    for (const TStumm& m : Mutes) {
        // Skips entries that are not valid and those that ran out in the meantime.
        if (!Stummliste::Valid(m) || (m.Until != 0 && m.Until <= wall))
            continue;
        const std::string key = MuteKey(m.Scope, m.Address);
        // Carries over the time left: an end 120000 ms ahead on the wall clock becomes Now() +
        // 120000. The maps are filled directly, not through KeepMute, so nothing is written back.
        FModeration.Mutes[key] = m.Until == 0 ? 0 : Now() + (m.Until - wall);
        FModeration.KeptMutes.insert_or_assign(key, m);
    }
}

bool TPuttzentrale::Muted(const TSpieltisch& Table, const std::string& AddressKey) const {
    const std::int64_t now = Now();
    // The empty scope is the mute for all tables, the name that of this one; either is enough. A
    // mute that has run out is passed over here, not removed.
    for (const std::string& scope : {std::string(), Table.Name()}) {
        const auto it = FModeration.Mutes.find(MuteKey(scope, AddressKey));
        if (it != FModeration.Mutes.end() && (it->second == 0 || it->second > now))
            return true;
    }
    return false;
}

void TPuttzentrale::Say(std::string_view Text, std::string_view Who) {
    // The default table is not among FTables and is told separately.
    FDefault->Abo().Chat(ServerChatName, false, Text);
    for (auto& [name, entry] : FTables)
        entry.Table->Abo().Chat(ServerChatName, false, Text);
    FLine = "Server sagt (";
    FLine += Who;
    FLine += "): ";
    AppendWire(FLine, Text);
    if (FLog)
        FLog->Add(FLine);
}

// Handlers.

// Without a space the request has no argument (R.Arg is then the whole line).
static std::string_view Argument(const TPuttzentrale::TRequest& R) {
    return R.HasArg ? R.Arg : std::string_view();
}

void TPuttzentrale::AdminLogin(TRequest& R) {
    const std::string& address = FServer.AddressKey(R.Peer);
    const std::int64_t now = Now();
    // As PASSWORD: without guesses left the secret is not even compared.
    const bool may = FModeration.Guesses.May(address, now);
    // Without a secret configured nobody can log in, not even with an empty argument.
    if (may && !FModeration.AdminSecret.empty() &&
        Ausweis::SameSecret(Argument(R), FModeration.AdminSecret)) {
        // The rights belong to this connection, not to the address or a name; after reconnecting
        // an admin has to log in again.
        FModeration.Admins.insert(R.Peer);
        R.Reply.assign(ReplyOk);
        R.Table.Note({}, LogText(QT_TRANSLATE_NOOP("Log", "Admin angemeldet: %1"), {R.From}));
        return;
    }
    // Only a guess that was compared, or would have been had a secret been set, is counted. Tries
    // made while none are left reach the log tally alone.
    if (may)
        FModeration.Guesses.Wrong(address, now);
    // The same reply for a wrong secret, used-up guesses and no secret at all, so the sender
    // cannot tell which it was.
    R.Reply.assign(ReplyWrongPassword);
    Tally(FModeration.WrongTally, address, "falsches Admin-Passwort");
}

std::string TPuttzentrale::Moderator(const TRequest& R) const {
    // Expects an admin or the creator of R.Table: whoever is not an admin is written down as the
    // creator.
    return IsAdmin(R.Peer) ? LogText(QT_TRANSLATE_NOOP("Log", "Admin %1"), {R.From})
                           : LogText(QT_TRANSLATE_NOOP("Log", "Tischgründer %1"), {R.From});
}

bool TPuttzentrale::FindTarget(const TRequest& R, std::string_view Name, const TSpieltisch*& Table,
                               int& Slot) const {
    const bool admin = IsAdmin(R.Peer);
    const auto at = [&](const TSpieltisch& T, std::string_view N) {
        if (!admin && &T != &R.Table)
            return false; // a creator moderates their own table only
        // Both results are written even when the name is not found, so callers may use them only
        // after a true.
        Slot = T.FindByName(N);
        Table = &T;
        return Slot != NoSlot;
    };
    if (admin) {
        // The first table with the name wins. An admin who means a player of the same name
        // elsewhere writes "name@table".
        for (const TSpieltisch* t : Tables())
            if (at(*t, Name))
                return true;
    } else if (at(R.Table, Name)) {
        return true;
    }
    // A name may hold '@' itself: only when nobody has the whole does "name@table" read.
    const std::size_t sign = Name.rfind('@');
    if (sign == std::string_view::npos)
        return false;
    const TSpieltisch* t = FindTable(Name.substr(sign + 1));
    return t && at(*t, Name.substr(0, sign));
}

void TPuttzentrale::KickRequest(TRequest& R) {
    const auto [name, reason] = FirstWord(Argument(R));
    if (name.empty() || !ValidReason(reason)) {
        R.Reply.assign(ReplyInvalidArgument);
        return;
    }
    const TSpieltisch* table = nullptr;
    int slot = NoSlot;
    if (FindTarget(R, name, table, slot)) {
        Kick(*table, slot, reason, Moderator(R));
        R.Reply.assign(ReplyOk);
        return;
    }
    // Gone already but kept for a return: the return is what a kick takes.
    for (const TSpieltisch* t : Tables())
        if ((IsAdmin(R.Peer) || t == &R.Table) && t->FindKept(name)) {
            // Tables() hands out tables that cannot be changed, so this one is fetched again by
            // name. Only the first table keeping the name forgets it.
            FindTable(t->Name())->ForgetKept(name);
            R.Reply.assign(ReplyOk);
            return;
        }
    R.Reply.assign(ReplyNoSuchPlayer);
}

void TPuttzentrale::BanRequest(TRequest& R) {
    const auto [target, rest] = FirstWord(Argument(R));
    auto [word, after] = FirstWord(rest);
    bool number = false;
    const auto minutes = Minutes(word, number);
    // The minutes may be left out: "anna 30 Spam" bans for 30 minutes with the reason "Spam",
    // while "anna Spam 30" has no number in second place and bans without end for "Spam 30".
    const std::string_view reason = number ? after : rest;
    if (target.empty() || !minutes || !ValidReason(reason)) {
        R.Reply.assign(ReplyInvalidArgument);
        return;
    }
    const TSpieltisch* table = nullptr;
    int slot = NoSlot;
    // An address or prefix is one; anything else names a player.
    if (TSperren::ParseNetwork(target)) {
        // Nobody has to be connected from there; the entry then carries no player's name.
        BanNetwork(target, *minutes, reason, Moderator(R));
        R.Reply.assign(ReplyOk);
    } else if (FindTarget(R, target, table, slot)) {
        Ban(*table, slot, *minutes, reason, Moderator(R));
        R.Reply.assign(ReplyOk);
    } else {
        R.Reply.assign(ReplyNoSuchPlayer);
    }
}

void TPuttzentrale::UnbanRequest(TRequest& R) {
    // Just one word, a prefix or a name: a ban has no further argument to lift it by.
    if (!R.HasArg || R.Arg.empty() || R.Arg.find(' ') != std::string_view::npos) {
        R.Reply.assign(ReplyInvalidArgument);
        return;
    }
    R.Reply.assign(Unban(R.Arg, Moderator(R)) ? ReplyOk : ReplyNoSuchBan);
}

void TPuttzentrale::ListBans(TRequest& R) {
    const std::int64_t now = WallNow();
    // Pruning first keeps ended bans out of the reply and the minutes below at 1 or more. The list
    // is saved only if something was dropped.
    if (FModeration.Bans.Prune(now))
        SaveBans();
    R.Reply.assign(ReplyBans);
    for (const TSperren::TSperre& b : FModeration.Bans.All()) {
        R.Reply.push_back(' ');
        R.Reply.append(b.Prefix);
        R.Reply.push_back(',');
        // Minutes are rounded up, so a running ban does not show 0: 1 ms left gives 1, 60001 ms
        // give 2. "-" stands for no end, and further down for no name.
        if (b.Until == 0)
            R.Reply.push_back('-');
        else
            R.Reply.append(std::to_string((b.Until - now + 59999) / 60000));
        R.Reply.push_back(',');
        R.Reply.append(b.Name.empty() ? std::string_view("-") : std::string_view(b.Name));
    }
}

void TPuttzentrale::MuteRequest(TRequest& R) {
    const auto [name, rest] = FirstWord(Argument(R));
    bool number = false;
    const auto minutes = Minutes(rest, number);
    // A mute takes no reason. Minutes lets a word pass as 0, so a rest that is there but no number
    // is refused here; otherwise "anna laut" would mute without end.
    if (name.empty() || !minutes || (!rest.empty() && !number)) {
        R.Reply.assign(ReplyInvalidArgument);
        return;
    }
    const TSpieltisch* table = nullptr;
    int slot = NoSlot;
    if (!FindTarget(R, name, table, slot)) {
        R.Reply.assign(ReplyNoSuchPlayer);
        return;
    }
    // An admin's mute holds on every table, a creator's only on their own.
    Mute(*table, slot, *minutes, Moderator(R), !IsAdmin(R.Peer));
    R.Reply.assign(ReplyOk);
}

void TPuttzentrale::UnmuteRequest(TRequest& R) {
    if (!R.HasArg || R.Arg.empty() || R.Arg.find(' ') != std::string_view::npos) {
        R.Reply.assign(ReplyInvalidArgument);
        return;
    }
    const TSpieltisch* table = nullptr;
    int slot = NoSlot;
    std::string key;
    // A seated player is found by name. For someone who has left, an admin can give the address,
    // brought into the form the mute keys use.
    if (FindTarget(R, R.Arg, table, slot))
        key = FServer.AddressKey(PeerAt(*table, slot));
    else if (IsAdmin(R.Peer) && TSperren::ParseAddress(R.Arg))
        key = Grenzen::AddressKey(R.Arg);
    bool lifted = false;
    if (!key.empty() && IsAdmin(R.Peer)) {
        // Lifts every mute of the address, including those set by tables' creators.
        lifted = Unmute(key, Moderator(R));
    } else if (!key.empty()) {
        // A creator lifts only their own table's mute.
        lifted = FModeration.Mutes.erase(MuteKey(R.Table.Name(), key)) != 0;
        // The running mute and the kept one go together; a kept one left behind would be back
        // after the next start.
        if (lifted)
            DropMute(MuteKey(R.Table.Name(), key));
        if (lifted)
            R.Table.Note(
                {}, LogText(QT_TRANSLATE_NOOP("Log", "Stummschaltung aufgehoben von %1"), {Moderator(R)}));
    }
    R.Reply.assign(lifted ? ReplyOk : ReplyNoSuchPlayer);
}

void TPuttzentrale::SayRequest(TRequest& R) {
    // The rules of a chat line apply to the text, but neither a mute nor the one-line-a-second
    // clock is asked.
    const TChatCheck check = R.HasArg ? CheckChat(R.Arg) : TChatCheck::Empty;
    if (check != TChatCheck::Ok) {
        R.Reply.assign(check == TChatCheck::TooLong ? ReplyChatTooLong : ReplyChatInvalid);
        return;
    }
    Say(R.Arg, Moderator(R));
    R.Reply.assign(ReplyOk);
}

// The game's requests: joining, starting, shooting and the lists.
#include "U_Puttzentrale.h"

using namespace Protokoll;

// Serves three cases: a seated player is renamed, a dropped one comes back to the kept place, and
// a new one gets a free slot. The first check that fails sets the reply and ends the request, with
// nothing seated yet.
void TPuttzentrale::Join(TRequest& R) {
    TSpieltisch& table = R.Table;
    std::string_view nickname = R.Arg;
    std::string_view token;
    const std::size_t space = R.Arg.find(' ');
    if (space != std::string_view::npos) {
        nickname = R.Arg.substr(0, space);
        token = R.Arg.substr(space + 1);
    }
    // A token only ever reclaims; with a space a name was never valid.
    // "JOIN name " has an empty token, not no token: a space is never part of a name.
    const bool hasToken = space != std::string_view::npos;
    if (!ValidNickname(nickname) || (hasToken && (!IsToken(token) || R.Slot != NoSlot))) {
        R.Reply.assign(ReplyInvalidNickname);
        return;
    }
    const int holder = table.FindByName(nickname);
    // The asker's own slot does not count as taken, so a player may send the present name again.
    if (holder != NoSlot && holder != R.Slot) {
        R.Reply.assign(ReplyNicknameTaken);
        return;
    }
    const TKept* const kept = table.FindKept(nickname);
    // A player brought back from the database is known by the token's hash.
    const bool tokenHeld = kept && (!kept->Token.empty() || !kept->TokenHash.empty());
    // A token for a name that is not kept with one has nothing to reclaim.
    if (!token.empty() && !tokenHeld) {
        R.Reply.assign(ReplyInvalidNickname);
        return;
    }
    // Needs the check above: from here on a given token belongs to a kept entry it can be compared
    // with.
    if (!token.empty() && !table.KeptTokenMatches(nickname, token)) {
        WrongToken(R);
        return;
    }
    if (R.Slot != NoSlot) {
        // A seated player may not take a kept name, not even one kept without a token, so the
        // dropped player can still return to it.
        if (kept) {
            R.Reply.assign(ReplyNicknameTaken);
            return;
        }
        table.Rename(R.Slot, nickname, R.Reply);
        return;
    }
    if (tokenHeld && token.empty()) {
        R.Reply.assign(ReplyNicknameTaken); // the name alone is no longer who they are
        return;
    }
    const std::string& address = FServer.AddressKey(R.Peer);
    // This limit also holds for a player returning with the right token, unlike the check for room
    // that follows.
    if (TooManyFrom(address)) {
        R.Reply.assign(ReplyTooManyFromAddress);
        Tally(FTooManyTally, address, "JOIN abgewiesen: zu viele Spieler von einer Adresse");
        return;
    }
    // Only a token holder coming back takes no new room: they are kept already.
    if (!tokenHeld && !Verwahrung::RoomForOneMore(KeepCounts(table, address), MaxKept,
                                                  PlayersLimited(address) ? FMaxPlayersPerAddress : 0)) {
        R.Reply.assign(ReplyServerBusy);
        return;
    }
    const int slot = table.SlotFor(nickname);
    // Two limits in one reply: the table has no slot for the name, or the players of all tables
    // together have reached FMaxPlayers.
    if (slot == NoSlot || SeatedInAll() >= FMaxPlayers) {
        R.Reply.assign(ReplyServerFull);
        return;
    }
    // Without a token this is reached only for an entry that has none either, and there the name
    // alone is enough to return.
    if (kept)
        table.SeatKept(nickname, R.From, R.Reply);
    else
        table.Seat(slot, nickname, R.From, nullptr, R.Reply);
    // Set only once the player is seated. TooManyFrom and KeepCounts count connections by this
    // slot, so without it the limits per address would not see the player.
    FSeats.Edit(R.Peer).Slot = slot;
}

// The default table is counted separately because FTables does not hold it.
int TPuttzentrale::SeatedInAll() const {
    int seated = FDefault->Seated();
    for (const auto& [name, entry] : FTables)
        seated += entry.Table->Seated();
    return seated;
}

void TPuttzentrale::Start(TRequest& R) {
    R.Table.Start(R.Reply);
}

// The refusal is put in place first and replaced only when the shot is accepted, so a text that
// cannot be parsed gets the same reply as a ball still moving. The slot is used unchecked, so the
// request must come from a seated player.
void TPuttzentrale::Shot(TRequest& R) {
    R.Table.Abo().BallsDue(R.Peer);
    R.Reply.assign(ReplyBallInAction);
    const TPlayer& p = R.Table.Player(R.Slot);
    if (!p.CanShoot || p.Finished())
        return;
    const auto shot = ParseShot(R.Arg);
    if (!shot)
        return;
    R.Reply.assign(ReplyOk);
    // Cleared for an accepted shot only; a refused one leaves the mark as it was.
    R.Poll = false;
    R.Table.Shoot(R.Slot, shot->X, shot->Y);
}

void TPuttzentrale::GetMap(TRequest& R) {
    R.Reply.assign(ReplyMap);
    R.Reply.push_back(' ');
    R.Reply.append(R.Table.CurrentHole().File);
}

void TPuttzentrale::CanShoot(TRequest& R) {
    R.Reply.assign(R.Table.Player(R.Slot).CanShoot ? ReplyYes : ReplyNo);
}

// Without a hole to play the answer is yes for everyone. While there is one, a connection without
// a seat gets no.
void TPuttzentrale::IsFinished(TRequest& R) {
    const bool finished = R.Slot != NoSlot && R.Table.Player(R.Slot).Finished();
    R.Reply.assign(!R.Table.Course().HasHole() || finished ? ReplyYes : ReplyNo);
}

void TPuttzentrale::IsStarted(TRequest& R) {
    R.Reply.assign(R.Table.Started() ? ReplyYes : ReplyNo);
}

// This and the next three requests differ only in which of the table's lists they copy into the
// reply.
void TPuttzentrale::GetColors(TRequest& R) {
    R.Reply.assign(R.Table.List(TSpieltisch::TList::Colors));
}

void TPuttzentrale::GetPlayers(TRequest& R) {
    R.Reply.assign(R.Table.List(TSpieltisch::TList::Players));
}

void TPuttzentrale::GetPositions(TRequest& R) {
    R.Reply.assign(R.Table.List(TSpieltisch::TList::Positions));
}

void TPuttzentrale::GetShots(TRequest& R) {
    R.Reply.assign(R.Table.List(TSpieltisch::TList::Shots));
}

void TPuttzentrale::GetCard(TRequest& R) {
    R.Table.Card(R.Reply);
}

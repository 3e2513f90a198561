// Who a connection is: its greeting, the password, rejoin tokens and the
// limits per address.
#include "U_Puttzentrale.h"

#include <algorithm>
#include <string>

using namespace Protokoll;

void TPuttzentrale::Hello(TRequest& R) {
    if (R.Arg == Version) {
        R.Reply.assign(ReplyOk);
    } else {
        R.Reply.assign(ReplyVersionRefused);
        R.Reply.append(Version);
    }
}

// At a table with its own password PASSWORD is checked against it; anywhere
// else against the server's, which also admits to NEWTABLE.
void TPuttzentrale::Password(TRequest& R) {
    const bool own = R.Table.Private() && &R.Table != FDefault.get();
    const std::string& secret = own ? R.Table.Password() : FPassword;
    if (secret.empty()) {
        R.Reply.assign(ReplyOk); // an open table: nothing to check
        return;
    }
    const std::string& address = FServer.AddressKey(R.Peer);
    const std::int64_t now = Now();
    // Without guesses left the secret is not even compared: a guess then tells nothing.
    const bool may = FGuesses.May(address, now);
    if (may && Ausweis::SameSecret(R.Arg, secret)) {
        TPlatz& place = FSeats.Edit(R.Peer);
        if (own) {
            place.Admitted = true;
        } else {
            place.ServerAdmitted = true;
            place.Admitted = place.Admitted || &R.Table == FDefault.get();
        }
        R.Reply.assign(ReplyOk);
        return;
    }
    if (may)
        FGuesses.Wrong(address, now);
    R.Reply.assign(ReplyWrongPassword);
    Tally(FWrongPasswordTally, address, "falsches Passwort");
}

// Only a name held for a dropped player with a token: it tells a new client
// why its JOIN was refused, and nothing a taken name did not say already.
void TPuttzentrale::Kept(TRequest& R) {
    const TKept* const kept =
        ValidNickname(R.Arg) && R.Table.FindByName(R.Arg) == NoSlot ? R.Table.FindKept(R.Arg) : nullptr;
    if (!kept || kept->Token.empty() || kept->Until <= Now()) {
        R.Reply.assign(ReplyNo);
        return;
    }
    const std::int64_t seconds = std::clamp<std::int64_t>((kept->Until - Now() + 999) / 1000, 1, 86400);
    R.Reply.assign(ReplyKept);
    R.Reply.push_back(' ');
    R.Reply.append(std::to_string(seconds));
}

void TPuttzentrale::GetToken(TRequest& R) {
    std::string& token = R.Table.Token(R.Slot);
    try {
        if (token.empty())
            token = Ausweis::NewToken();
    } catch (const std::exception& e) {
        R.Reply.assign(ReplyNo);
        R.Table.Note({}, std::string("GETTOKEN: ") + e.what());
        return;
    }
    R.Reply.assign(ReplyToken);
    R.Reply.push_back(' ');
    R.Reply.append(token);
    FLogLine.assign(ReplyToken);
    FLogLine.append(" (Token)");
    R.LogReply = FLogLine;
}

void TPuttzentrale::WrongToken(TRequest& R) {
    R.Reply.assign(ReplyNicknameTaken);
    const std::string& address = FServer.AddressKey(R.Peer);
    Tally(FWrongTokenTally, address, "JOIN mit falschem Token");
    if (!FServer.Spend(R.Peer))
        FServer.Close(R.Peer, "zu viele falsche Tokens von dieser Adresse, Verbindung geschlossen");
}

bool TPuttzentrale::PlayersLimited(const std::string& Address) const {
    return FMaxPlayersPerAddress > 0 && (FLoopbackPlayersLimited || !Grenzen::IsLoopback(Address));
}

// Players of one address count over every table.
bool TPuttzentrale::TooManyFrom(const std::string& Address) const {
    if (!PlayersLimited(Address))
        return false;
    std::size_t seated = 0;
    FSeats.ForEach([&](TPeerId Peer, const TPlatz& Place) {
        if (Place.Slot != NoSlot && FServer.AddressKey(Peer) == Address)
            ++seated;
    });
    return seated >= FMaxPlayersPerAddress;
}

// The room for kept players is each table's own, as their list is.
Verwahrung::TCounts TPuttzentrale::KeepCounts(const TSpieltisch& Table, const std::string& Address) const {
    Verwahrung::TCounts c;
    c.Seated = std::size_t(Table.Seated());
    FSeats.ForEach([&](TPeerId Peer, const TPlatz& Place) {
        if (Place.Slot != NoSlot && (Place.Table ? Place.Table : FDefault.get()) == &Table)
            c.SeatedHere += FServer.AddressKey(Peer) == Address ? 1 : 0;
    });
    for (const TKept& k : Table.Kept())
        if (!k.Token.empty()) {
            ++c.KeptWithToken;
            c.KeptWithTokenHere += k.Address == Address ? 1 : 0;
        }
    return c;
}

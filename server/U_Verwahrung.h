// Room for keeping players: a flood of join-take-token-and-drop bots must
// not push out a player who took a token and dropped. So nobody is ever
// evicted for room: a new player is seated only while every seated player
// could still be kept beside those kept already, in all and for the
// newcomer's address (its /64 on IPv6); beyond, the JOIN gets
// "51 SERVER BUSY".
#pragma once

#include <cstddef>

namespace Verwahrung {

// Seated players and kept players with a token, in all and of one address.
struct TCounts {
    std::size_t Seated = 0;
    std::size_t KeptWithToken = 0;
    std::size_t SeatedHere = 0;
    std::size_t KeptWithTokenHere = 0;
};

// Whether one more player may be seated. MaxHere 0: no bound for the address.
constexpr bool RoomForOneMore(const TCounts& C, std::size_t MaxKept, std::size_t MaxHere) {
    if (C.Seated + C.KeptWithToken >= MaxKept)
        return false;
    return MaxHere == 0 || C.SeatedHere + C.KeptWithTokenHere < MaxHere;
}

} // namespace Verwahrung

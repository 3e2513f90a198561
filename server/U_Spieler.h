// The server's player record and table.
#pragma once

#include "U_Ball.h"
#include "U_Namen.h"

#include <array>
#include <cstdint>
#include <string>

// A slot's player: who it is, and its ball (U_Ball.h) as the motion step moves it.
struct TPlayer : TBall {
    std::string Name{Protokoll::FreeName};
    std::string Color; // colour name, fixed per slot
    std::string Id;    // peer id of the connection that joined into the slot
    std::int32_t Shots = 0;

    bool Occupied() const { return Name != Protokoll::FreeName; }
};

using Protokoll::MaxPlayers;

// Slots 1 to 100; index 0 is unused so that slot numbers read as they are counted.
using TPlayerTable = std::array<TPlayer, MaxPlayers + 1>;

// The server's player record and table.
#pragma once

#include "U_Namen.h"
#include "U_Spielfeld.h"

#include <array>
#include <cstdint>
#include <string>

struct TPlayer {
    std::string Name{Protokoll::FreeName};
    std::string Color; // colour name, fixed per slot
    std::string Id;    // peer id of the connection that joined into the slot
    double VX = 0.0;   // velocity, pixels per motion step
    double VY = 0.0;
    double Speed = 0.0; // length of the velocity; the ball rolls while it exceeds 0.2
    bool CanShoot = true;
    bool Holed = false;  // dropped into the hole: at rest there, no more shots this round
    bool Lifted = false; // finished without holing out (stroke limit or shot clock), the ball where it lies
    TBallPos Pos;
    std::int32_t Shots = 0;

    bool Occupied() const { return Name != Protokoll::FreeName; }
    // Done with this round: holed out or lifted.
    bool Finished() const { return Holed || Lifted; }
};

using Protokoll::MaxPlayers;

// Slots 1 to 100; index 0 is unused so that slot numbers read as they are counted.
using TPlayerTable = std::array<TPlayer, MaxPlayers + 1>;

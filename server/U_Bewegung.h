// The motion step (U_Ball.h) over the server's table of players.
#pragma once

#include "U_Ball.h"
#include "U_Spieler.h"
#include "U_Spielfeld.h"

// Moves one player's ball by one step when it rolls; returns true when it
// moved. Skips free slots, slots that may shoot and balls at rest.
bool MoveBall(TPlayer& Player, const TKollisionskarte& Course);

// One motion step over slots 1 to 100 in ascending order, each ball moved and
// then given its chance to drop. Returns true when a ball dropped.
bool MoveAllBalls(TPlayerTable& Players, const TKollisionskarte& Course);

// Ball motion: one step of 50 ms for every rolling ball. Speeds are pixels
// per step. Balls are points and pass through each other.
#pragma once

#include "U_Spieler.h"
#include "U_Spielfeld.h"

// True when a ball at this speed rolls (above 0.2 in extended precision): the
// motion step's entry test, shared with shot acceptance so that a shot that
// cannot roll never takes the right to shoot away.
bool RollsAtSpeed(double Speed);

// Moves one ball by one step when it rolls; returns true when it moved.
// Skips free slots, slots that may shoot and balls at rest. The step that
// brings the ball to rest gives the player the right to shoot back.
bool MoveBall(TPlayer& Player, const TSpielfeld& Course);

// One motion step over slots 1 to 100 in ascending order.
void MoveAllBalls(TPlayerTable& Players, const TSpielfeld& Course);

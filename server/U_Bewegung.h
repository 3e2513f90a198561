// Ball motion: one step of 50 ms for every rolling ball.
#pragma once

#include "U_Spieler.h"
#include "U_Spielfeld.h"

// True when a ball at this speed rolls: the motion step's entry test, shared
// with shot acceptance so that a shot that cannot roll is never taken.
bool RollsAtSpeed(double Speed);

// Moves one ball by one step when it rolls; returns true when it moved.
// Skips free slots, slots that may shoot and balls at rest.
bool MoveBall(TPlayer& Player, const TSpielfeld& Course);

// One motion step over slots 1 to 100 in ascending order.
void MoveAllBalls(TPlayerTable& Players, const TSpielfeld& Course);

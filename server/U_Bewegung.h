// Ball motion: one step of 50 ms for every rolling ball, then the drop into
// the hole. Speeds are pixels per step. Balls are points and pass through
// each other.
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

// A ball at most this fast after its step drops into a hole pixel; a faster
// one rolls over it.
inline constexpr double HoleSpeed = 5.0;

// The step after MoveBall, for a ball that moved or was stopped by hand: a
// ball on a hole pixel (truncated as everywhere) whose speed is at most
// HoleSpeed drops: it stays there, loses its velocity and may not shoot
// again. Returns true when it dropped. On a course without a hole it changes
// nothing, so such a course moves exactly as before holes existed.
bool DropIntoHole(TPlayer& Player, const TSpielfeld& Course);

// One motion step over slots 1 to 100 in ascending order, each ball moved and
// then given its chance to drop. Returns true when a ball dropped.
bool MoveAllBalls(TPlayerTable& Players, const TSpielfeld& Course);

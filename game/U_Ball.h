// A ball and its motion: one step of 50 ms, then the drop into the hole.
// Speeds are pixels per step. Balls are points and pass through each other.
// Server and client step balls with this same code: the server's positions
// are the truth, the client's steps only have to match them.
//
// The step runs in the 80-bit extended format and stores its results as
// doubles. Where long double is that format (x86) it is used; elsewhere
// (WebAssembly, ARM) the same operations run on TWeit (U_Weit.h), which gives
// the same bits more slowly. So a ball rolls alike on every platform, as long
// as its doubles are IEEE doubles rounded to nearest.
#pragma once

#include "U_Kollisionskarte.h"

// What the motion step works on: where the ball is, how it moves, and what
// that means for the shot.
struct TBall {
    double VX = 0.0; // velocity, pixels per motion step
    double VY = 0.0;
    double Speed = 0.0; // length of the velocity; the ball rolls while it exceeds 0.2
    bool CanShoot = true;
    bool Holed = false;  // dropped into the hole: at rest there, no more shots this round
    bool Lifted = false; // finished without holing out (stroke limit or shot clock), the ball where it lies
    TBallPos Pos;

    // Done with this round: holed out or lifted.
    bool Finished() const { return Holed || Lifted; }
    // Shot and still rolling: the next step moves it.
    bool Rolling() const;
};

// True when a ball at this speed rolls (above 0.2 in extended precision): the
// motion step's entry test, shared with shot acceptance so that a shot that
// cannot roll never takes the right to shoot away.
bool RollsAtSpeed(double Speed);

// Moves one ball by one step when it rolls; returns true when it moved.
// Skips balls that may shoot and balls at rest. The step that brings the
// ball to rest gives it the right to shoot back.
bool StepBall(TBall& Ball, const TKollisionskarte& Course);

// A ball at most this fast after its step drops into a hole pixel; a faster
// one rolls over it.
inline constexpr double HoleSpeed = 5.0;

// The step after StepBall, for a ball that moved or was stopped by hand: a
// ball on a hole pixel (truncated as everywhere) whose speed is at most
// HoleSpeed drops: it stays there, loses its velocity and may not shoot
// again. Returns true when it dropped. On a course without a hole it changes
// nothing, so such a course moves exactly as before holes existed.
bool DropIntoHole(TBall& Ball, const TKollisionskarte& Course);

// The same as RollsAtSpeed and StepBall, always on the software format;
// tests hold it against the hardware one.
bool RollsAtSpeedEmulated(double Speed);
bool StepBallEmulated(TBall& Ball, const TKollisionskarte& Course);
// Whether StepBall runs on the hardware format here.
bool HardwareExtended();

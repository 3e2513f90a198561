// The ball lines pushed to a subscriber that rolls the balls itself
// (PUSHSHOTS, protocol/U_Protokoll.h). Each tells a slot's ball as it is
// after motion step <step>; numbers are the 16 hex digits of a double's
// bits, so that they read back to the same bits:
//   41 <step> <slot> <vx> <vy> <speed>           shot from where it rests: rolls from step <step> + 1
//   42 <step> <slot> <x> <y>                     came to rest there, may shoot
//   43 <step> <slot> <x> <y>                     dropped into the hole there
//   44 <step> <slot>                             lifted where it lies
//   45 <step> <slot> <x> <y> <vx> <vy> <speed> <flags> | 45 <step> <slot> -
//                                                the whole state; "-" a free slot
// <flags> are C (may shoot), H (holed), L (lifted) in that order, or "-" for none.
// Plain C++ without Qt: the web client builds it with the motion step.
#pragma once

#include "U_Ball.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TBallLine {
    enum class TKind { Shot = 41, Rest = 42, Holed = 43, Lifted = 44, State = 45 };
    static constexpr int MinSlot = 1;
    static constexpr int MaxSlot = 100;

    TKind Kind = TKind::State;
    std::int64_t Step = 0;
    int Slot = MinSlot;
    bool Free = false; // a State line for a slot nobody holds
    TBall Ball;        // the fields the kind carries; the others as Apply leaves them

    // What the line makes of the ball the reader holds for the slot.
    void Apply(TBall& Ball) const;
};

void AppendBallLine(std::string& Out, const TBallLine& Line);
// The whole line, code included; none when it is not a well-formed ball line
// (a number that is no 16 hex digits, a slot outside 1..100, a negative
// step, a position or speed that is not finite).
std::optional<TBallLine> ReadBallLine(std::string_view Line);

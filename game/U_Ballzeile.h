// The ball lines pushed to a subscriber that rolls the balls itself
// (PUSHSHOTS, protocol/U_Protokoll.h). Each tells a slot's ball as it is
// after motion step <step>; numbers are a double's 64 bits in 11 base64url
// characters, so that they read back to the same bits:
//   41 <step> <slot> <vx> <vy> [<speed>]         shot from where it rests: rolls from step <step> + 1;
//                                                <speed> only when it is not ShotSpeed(vx, vy)
//   42 <step> <slot> <x> <y>                     at rest there, may shoot: came to rest, or put there
//   43 <step> <slot> <x> <y>                     dropped into the hole there
//   44 <step> <slot>                             lifted where it lies
//   45 <step> <slot> <x> <y> <vx> <vy> <speed> <flags> | 45 <step> <slot> -
//                                                the whole state; "-" a free slot
// <flags> are C (may shoot), H (holed), L (lifted) in that order, or "-" for none.
// A reader that rolls the balls also works out from each line its slot's
// entries of the lists 33 (strokes) and 34 (ball states): the server sends
// of those only what the lines do not tell (TakeBallEntries).
// Plain C++ without Qt: the web client builds it with the motion step.
#pragma once

#include "U_Ball.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TBallLine {
    enum class TKind { Shot = 41, Rest = 42, Holed = 43, Lifted = 44, State = 45 };
    static constexpr int MinSlot = 1;
    static constexpr int MaxSlot = 100;
    // Characters of a number (a double's bits).
    static constexpr int NumberChars = 11;

    TKind Kind = TKind::State;
    std::int64_t Step = 0;
    int Slot = MinSlot;
    bool Free = false; // a State line for a slot nobody holds
    TBall Ball;        // the fields the kind carries; the others as Apply leaves them

    // What the line makes of the ball the reader holds for the slot.
    void Apply(TBall& Ball) const;
};

// The speed a SHOT gives the velocity (VX, VY): sqrt(VX² + VY²) in doubles,
// each operation rounded once, so the same bits on every IEEE platform.
double ShotSpeed(double VX, double VY);

void AppendBallLine(std::string& Out, const TBallLine& Line);
// The whole line, code included; none when it is not a well-formed ball line
// (a number that is not 11 base64url characters of 64 bits, a slot outside 1..100, a negative
// step, a position or speed that is not finite).
std::optional<TBallLine> ReadBallLine(std::string_view Line);

// The entries of list 34 (protocol/U_Protokoll.h's Ball* characters).
inline constexpr char BallEntryMayShoot = 'S';
inline constexpr char BallEntryRolls = 'R';
inline constexpr char BallEntryHoled = 'H';
inline constexpr char BallEntryWaits = '-';
// A stroke count the reader adds a shot to; past it the server's word is needed.
inline constexpr int MaxStrokeEntry = 1000000;

// A ball's entry of list 34: Playing when the round (35) is PLAYING.
char BallEntry(const TBall& Ball, bool Playing);
// What Line tells of its slot's entry of 34, whatever the reader held
// before; none for a free slot.
std::optional<char> BallEntry(const TBallLine& Line, bool Playing);
// Line as it arrives, into the entries of 33 and 34 at Index (the slot's
// entry in 46; -1 when it has none): a shot adds a stroke, and the ball
// state is BallEntry's. Playing as the 35 the reader holds. True when an
// entry changed. The server applies the same to what its readers hold and
// sends a 47 only for what still differs.
bool TakeBallEntries(const TBallLine& Line, bool Playing, int Index, std::vector<std::string>& Strokes,
                     std::vector<std::string>& States);

#include "U_Bewegung.h"

#include <cmath>
#include <limits>

// The step runs in the 80-bit extended format and stores its results as
// doubles. That is not cosmetic: 0.2 in extended is slightly below the double
// nearest 0.2, so a ball whose speed decays to that double still rolls once
// more and gives the shot back; in plain double it would stop without it.
static_assert(std::numeric_limits<long double>::digits == 64,
              "ball motion needs long double in the 80-bit extended format");

namespace {

using TExtended = long double;

constexpr TExtended RestSpeed = 0.2L;    // rolls only above it
constexpr TExtended Deceleration = 0.2L; // lost every step
constexpr TExtended ProbeFactor = 2.0L;  // bounce probes, in velocity lengths

// Truncation happens in extended precision; only the whole pixel numbers
// (exact in double) go to the course, so rounding cannot move a probe into
// the next pixel.
bool WallAt(const TSpielfeld& Course, TExtended X, TExtended Y) {
    return Course.IsWallAt(static_cast<double>(std::trunc(X)), static_cast<double>(std::trunc(Y)));
}

double Stored(TExtended Value) {
    return static_cast<double>(Value);
}

bool Stopped(double Speed) {
    return std::fabs(static_cast<TExtended>(Speed)) < RestSpeed;
}

// Reflects the velocity when the candidate point lies in a wall. The probes
// mirror the candidate through the old position in x, then in y; x is
// preferred when both would do.
void Bounce(TPlayer& P, TBallPos& N, const TSpielfeld& Course) {
    if (!WallAt(Course, N.X, N.Y))
        return;
    if (!WallAt(Course, N.X - ProbeFactor * P.VX, N.Y)) {
        P.VX = -P.VX;
        N.X = Stored(N.X + ProbeFactor * P.VX);
    } else if (!WallAt(Course, N.X, N.Y - ProbeFactor * P.VY)) {
        P.VY = -P.VY;
        N.Y = Stored(N.Y + ProbeFactor * P.VY);
    } else {
        // A corner: go back the way it came. The point is not tested again,
        // so the ball may end this step inside a wall pixel.
        P.VX = -P.VX;
        P.VY = -P.VY;
        N.X = Stored(N.X + ProbeFactor * P.VX);
        N.Y = Stored(N.Y + ProbeFactor * P.VY);
    }
}

// Keeps the direction and lowers the speed by one step's deceleration.
void SlowDown(TPlayer& P) {
    const TExtended oldSpeed = P.Speed;
    P.VX = Stored(P.VX / oldSpeed);
    P.VY = Stored(P.VY / oldSpeed);
    P.Speed = Stored(oldSpeed - Deceleration);
    if (Stopped(P.Speed))
        P.Speed = 0.0;
    P.VX = Stored(P.VX * static_cast<TExtended>(P.Speed));
    P.VY = Stored(P.VY * static_cast<TExtended>(P.Speed));
}

} // namespace

bool RollsAtSpeed(double Speed) {
    return static_cast<TExtended>(Speed) > RestSpeed;
}

bool MoveBall(TPlayer& Player, const TSpielfeld& Course) {
    if (!Player.Occupied() || Player.CanShoot || !RollsAtSpeed(Player.Speed))
        return false;
    TBallPos n{Stored(static_cast<TExtended>(Player.Pos.X) + Player.VX),
               Stored(static_cast<TExtended>(Player.Pos.Y) + Player.VY)};
    Bounce(Player, n, Course);
    SlowDown(Player);
    Player.Pos = n;
    if (Stopped(Player.Speed))
        Player.CanShoot = true;
    return true;
}

bool DropIntoHole(TPlayer& Player, const TSpielfeld& Course) {
    // Written so that a speed that is not a number never counts as slow.
    if (Player.Holed || !(Player.Speed <= HoleSpeed) || !Course.IsHoleAt(Player.Pos.X, Player.Pos.Y))
        return false;
    Player.VX = Player.VY = Player.Speed = 0.0;
    Player.CanShoot = false;
    Player.Holed = true;
    return true;
}

bool MoveAllBalls(TPlayerTable& Players, const TSpielfeld& Course) {
    bool dropped = false;
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = Players[std::size_t(i)];
        if (MoveBall(p, Course) && DropIntoHole(p, Course))
            dropped = true;
    }
    return dropped;
}

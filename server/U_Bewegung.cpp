#include "U_Bewegung.h"

#include "U_Regeln.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// The step runs in the 80-bit extended format and stores its results as
// doubles. That is not cosmetic: 0.2 in extended is slightly below the double
// nearest 0.2, so a ball whose speed decays to that double still rolls once
// more and gives the shot back; in plain double it would stop without it.
static_assert(std::numeric_limits<long double>::digits == 64,
              "ball motion needs long double in the 80-bit extended format");

namespace {

using TExtended = long double;

constexpr TExtended RestSpeed = Protokoll::RestSpeed; // rolls only above it
constexpr TExtended Deceleration = 0.2L;              // lost every step
constexpr TExtended ProbeFactor = 2.0L;               // bounce probes, in velocity lengths

double Stored(TExtended Value) {
    return static_cast<double>(Value);
}

bool Stopped(double Speed) {
    return std::fabs(static_cast<TExtended>(Speed)) < RestSpeed;
}

// Before truncation: -0.5 truncates into pixel 0 but lies off the image.
bool InImage(const TSpielfeld& Course, TBallPos P) {
    return P.X >= 0.0 && P.Y >= 0.0 && P.X < Course.Width() && P.Y < Course.Height();
}

// Walks the pixel grid along the straight way from A to B, both in the
// image, and tells whether a pixel after A's own is wall. Every step goes to
// a pixel sharing a side or, where the way runs exactly through a corner, to
// the diagonal one only; the walk ends on B's pixel whatever the rounding,
// so a wall one pixel thick along a row or column is never skipped.
bool WallOnTheWay(const TSpielfeld& Course, TBallPos A, TBallPos B) {
    // In the image truncation is the floor, so these are the grid cells.
    int x = static_cast<int>(A.X);
    int y = static_cast<int>(A.Y);
    int stepsX = std::abs(static_cast<int>(B.X) - x);
    int stepsY = std::abs(static_cast<int>(B.Y) - y);
    if (stepsX + stepsY == 0)
        return false;
    const int sx = B.X > A.X ? 1 : -1;
    const int sy = B.Y > A.Y ? 1 : -1;
    const TExtended dx = static_cast<TExtended>(B.X) - A.X;
    const TExtended dy = static_cast<TExtended>(B.Y) - A.Y;
    const TColor wall = Course.WallColor();
    while (stepsX + stepsY > 0) {
        bool stepX = stepsX > 0;
        bool stepY = stepsY > 0;
        if (stepX && stepY) {
            // Each crossing is divided afresh, not summed up, so that two
            // crossings at the same point compare equal.
            const TExtended tx = (static_cast<TExtended>(sx > 0 ? x + 1 : x) - A.X) / dx;
            const TExtended ty = (static_cast<TExtended>(sy > 0 ? y + 1 : y) - A.Y) / dy;
            stepX = !(ty < tx);
            stepY = !(tx < ty);
        }
        if (stepX) {
            x += sx;
            --stepsX;
        }
        if (stepY) {
            y += sy;
            --stepsY;
        }
        if (Course.Pixel(x, y) == wall)
            return true;
    }
    return false;
}

// Whether a ball at From may not end its step at To: To lies off the image,
// on a wall pixel, or a wall lies on the way there.
bool Blocked(const TSpielfeld& Course, TBallPos From, TBallPos To) {
    if (!InImage(Course, To) || Course.IsWallAt(To.X, To.Y))
        return true;
    // A ball off the image cannot come about in play (every point it ends a
    // step at passed this test); only its landing point is looked at then.
    return InImage(Course, From) && WallOnTheWay(Course, From, To);
}

// Reflects the velocity when the candidate point is blocked. The probes
// mirror the candidate through the old position in x, then in y; x is
// preferred when both would do. Each probe is the point the ball would end
// at, so what is tested is where it rests.
void Bounce(TPlayer& P, TBallPos& N, const TSpielfeld& Course) {
    if (!Blocked(Course, P.Pos, N))
        return;
    const TBallPos mirroredX{Stored(N.X - ProbeFactor * P.VX), N.Y};
    if (!Blocked(Course, P.Pos, mirroredX)) {
        P.VX = -P.VX;
        N = mirroredX;
        return;
    }
    const TBallPos mirroredY{N.X, Stored(N.Y - ProbeFactor * P.VY)};
    if (!Blocked(Course, P.Pos, mirroredY)) {
        P.VY = -P.VY;
        N = mirroredY;
        return;
    }
    // A corner: back the way it came, or, when that is blocked too, stay for
    // this step; the reversed velocity tries the way back in the next.
    P.VX = -P.VX;
    P.VY = -P.VY;
    const TBallPos back{Stored(N.X + ProbeFactor * P.VX), Stored(N.Y + ProbeFactor * P.VY)};
    N = Blocked(Course, P.Pos, back) ? P.Pos : back;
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
    if (Player.Finished() || !(Player.Speed <= HoleSpeed) || !Course.IsHoleAt(Player.Pos.X, Player.Pos.Y))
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

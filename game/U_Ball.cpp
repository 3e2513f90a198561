#include "U_Ball.h"

#include "U_Weit.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

// The extended format is not cosmetic: 0.2 in extended is slightly below the
// double nearest 0.2, so a ball whose speed decays to that double still
// rolls once more and gives the shot back; in plain double it would stop
// without it. Every rounding of the step matters as much.

namespace {

constexpr bool NativeExtended = std::numeric_limits<long double>::digits == 64;

// 0.2L: the speed a ball rolls only above, and the speed it loses every step.
template <class E> E PointTwo();
template <> [[maybe_unused]] constexpr long double PointTwo<long double>() {
    return 0.2L;
}
// Made by a division, as the compiler reads a literal.
template <> TWeit PointTwo<TWeit>() {
    static const TWeit value = TWeit::Quotient(1.0, 5.0);
    return value;
}

// The arithmetic the step runs on: E is long double or TWeit.
template <class E> struct TStep {
    const E RestSpeed = PointTwo<E>();
    const E Deceleration = PointTwo<E>();
    const E ProbeFactor = E(2.0); // bounce probes, in velocity lengths

    static double Stored(E Value) { return static_cast<double>(Value); }

    bool Stopped(double Speed) const { return E(std::fabs(Speed)) < RestSpeed; }
    bool Rolls(double Speed) const { return E(Speed) > RestSpeed; }

    // Before truncation: -0.5 truncates into pixel 0 but lies off the image.
    static bool InImage(const TKollisionskarte& Course, TBallPos P) {
        return P.X >= 0.0 && P.Y >= 0.0 && P.X < Course.Width() && P.Y < Course.Height();
    }

    // Walks the pixel grid along the straight way from A to B, both in the
    // image, and tells whether a pixel after A's own is wall. Every step goes to
    // a pixel sharing a side or, where the way runs exactly through a corner, to
    // the diagonal one only; the walk ends on B's pixel whatever the rounding,
    // so a wall one pixel thick along a row or column is never skipped.
    static bool WallOnTheWay(const TKollisionskarte& Course, TBallPos A, TBallPos B) {
        // In the image truncation is the floor, so these are the grid cells.
        int x = static_cast<int>(A.X);
        int y = static_cast<int>(A.Y);
        int stepsX = std::abs(static_cast<int>(B.X) - x);
        int stepsY = std::abs(static_cast<int>(B.Y) - y);
        if (stepsX + stepsY == 0)
            return false;
        const int sx = B.X > A.X ? 1 : -1;
        const int sy = B.Y > A.Y ? 1 : -1;
        const E dx = E(B.X) - E(A.X);
        const E dy = E(B.Y) - E(A.Y);
        const TColor wall = Course.WallColor();
        while (stepsX + stepsY > 0) {
            bool stepX = stepsX > 0;
            bool stepY = stepsY > 0;
            if (stepX && stepY) {
                // Each crossing is divided afresh, not summed up, so that two
                // crossings at the same point compare equal.
                const E tx = (E(double(sx > 0 ? x + 1 : x)) - E(A.X)) / dx;
                const E ty = (E(double(sy > 0 ? y + 1 : y)) - E(A.Y)) / dy;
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
    static bool Blocked(const TKollisionskarte& Course, TBallPos From, TBallPos To) {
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
    void Bounce(TBall& P, TBallPos& N, const TKollisionskarte& Course) const {
        if (!Blocked(Course, P.Pos, N))
            return;
        const TBallPos mirroredX{Stored(E(N.X) - ProbeFactor * E(P.VX)), N.Y};
        if (!Blocked(Course, P.Pos, mirroredX)) {
            P.VX = -P.VX;
            N = mirroredX;
            return;
        }
        const TBallPos mirroredY{N.X, Stored(E(N.Y) - ProbeFactor * E(P.VY))};
        if (!Blocked(Course, P.Pos, mirroredY)) {
            P.VY = -P.VY;
            N = mirroredY;
            return;
        }
        // A corner: back the way it came, or, when that is blocked too, stay for
        // this step; the reversed velocity tries the way back in the next.
        P.VX = -P.VX;
        P.VY = -P.VY;
        const TBallPos back{Stored(E(N.X) + ProbeFactor * E(P.VX)), Stored(E(N.Y) + ProbeFactor * E(P.VY))};
        N = Blocked(Course, P.Pos, back) ? P.Pos : back;
    }

    // Keeps the direction and lowers the speed by one step's deceleration.
    void SlowDown(TBall& P) const {
        const E oldSpeed = E(P.Speed);
        P.VX = Stored(E(P.VX) / oldSpeed);
        P.VY = Stored(E(P.VY) / oldSpeed);
        P.Speed = Stored(oldSpeed - Deceleration);
        if (Stopped(P.Speed))
            P.Speed = 0.0;
        P.VX = Stored(E(P.VX) * E(P.Speed));
        P.VY = Stored(E(P.VY) * E(P.Speed));
    }

    bool Move(TBall& Ball, const TKollisionskarte& Course) const {
        if (Ball.CanShoot || !Rolls(Ball.Speed))
            return false;
        TBallPos n{Stored(E(Ball.Pos.X) + E(Ball.VX)), Stored(E(Ball.Pos.Y) + E(Ball.VY))};
        Bounce(Ball, n, Course);
        SlowDown(Ball);
        Ball.Pos = n;
        if (Stopped(Ball.Speed))
            Ball.CanShoot = true;
        return true;
    }
};

// Where long double is not the extended format this instance is never
// used; it only has to compile.
using TNative = std::conditional_t<NativeExtended, long double, TWeit>;

// Built per call: for long double the constants fold away.
TStep<TNative> Native() {
    return {};
}

const TStep<TWeit>& Emulated() {
    static const TStep<TWeit> step;
    return step;
}

} // namespace

bool TBall::Rolling() const {
    return !CanShoot && RollsAtSpeed(Speed);
}

bool RollsAtSpeed(double Speed) {
    return Native().Rolls(Speed);
}

bool StepBall(TBall& Ball, const TKollisionskarte& Course) {
    return Native().Move(Ball, Course);
}

bool RollsAtSpeedEmulated(double Speed) {
    return Emulated().Rolls(Speed);
}

bool StepBallEmulated(TBall& Ball, const TKollisionskarte& Course) {
    return Emulated().Move(Ball, Course);
}

bool HardwareExtended() {
    return NativeExtended;
}

bool DropIntoHole(TBall& Ball, const TKollisionskarte& Course) {
    // Written so that a speed that is not a number never counts as slow.
    if (Ball.Finished() || !(Ball.Speed <= HoleSpeed) || !Course.IsHoleAt(Ball.Pos.X, Ball.Pos.Y))
        return false;
    Ball.VX = Ball.VY = Ball.Speed = 0.0;
    Ball.CanShoot = false;
    Ball.Holed = true;
    return true;
}

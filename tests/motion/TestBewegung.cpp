// The motion step against small drawn courses.
#include "RollingBall.h"
#include "TestCourse.h"
#include "U_Bewegung.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double Eps = 1e-9;

// ---- Entry test -----------------------------------------------------------

struct TRollsCase {
    const char* Name;
    double Speed;
    bool Rolls;
};
void PrintTo(const TRollsCase& C, std::ostream* Os) {
    *Os << C.Name;
}

class TRollsAtSpeed : public ::testing::TestWithParam<TRollsCase> {};

// The threshold is 0.2 in extended precision, below the double nearest 0.2.
TEST_P(TRollsAtSpeed, ThresholdIsExtendedPointTwo) {
    EXPECT_EQ(RollsAtSpeed(GetParam().Speed), GetParam().Rolls) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, TRollsAtSpeed,
    ::testing::Values(TRollsCase{"double nearest 0.2", 0.2, true},
                      TRollsCase{"one double below 0.2", std::nextafter(0.2, 0.0), false},
                      TRollsCase{"shot 1 1", std::sqrt(0.02), false}, TRollsCase{"zero", 0.0, false},
                      TRollsCase{"negative", -5.0, false},
                      TRollsCase{"not a number", std::numeric_limits<double>::quiet_NaN(), false},
                      TRollsCase{"shot 50 0", 5.0, true}),
    [](const auto& Info) {
        std::string name = Info.param.Name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// ---- Open ground ----------------------------------------------------------

struct TDirection {
    const char* Name;
    double DX, DY; // unit vector
};
void PrintTo(const TDirection& C, std::ostream* Os) {
    *Os << C.Name;
}

class TOpenGround : public ::testing::TestWithParam<TDirection> {};

// Speed 1.1 covers 1.1, 0.9, 0.7, 0.5 and 0.3 pixels; the fifth step stops the
// ball and gives the shot back.
TEST_P(TOpenGround, SlowsByPointTwoAndGivesTheShotBack) {
    const TDirection d = GetParam();
    const TSpielfeld course = FixtureCourse(100, 100, {});
    TPlayer p = RollingBall(50, 50, 1.1 * d.DX, 1.1 * d.DY);
    const double moves[] = {1.1, 0.9, 0.7, 0.5, 0.3};
    double travelled = 0;
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step + 1);
        EXPECT_FALSE(p.CanShoot);
        EXPECT_TRUE(MoveBall(p, course));
        travelled += moves[step];
        EXPECT_NEAR(p.Pos.X, 50 + travelled * d.DX, Eps);
        EXPECT_NEAR(p.Pos.Y, 50 + travelled * d.DY, Eps);
    }
    EXPECT_TRUE(p.CanShoot);
    EXPECT_EQ(p.Speed, 0.0);
    EXPECT_EQ(p.VX, 0.0);
    EXPECT_EQ(p.VY, 0.0);
    EXPECT_NEAR(travelled, 3.5, Eps);
}

INSTANTIATE_TEST_SUITE_P(Directions, TOpenGround,
                         ::testing::Values(TDirection{"Right", 1, 0}, TDirection{"Left", -1, 0},
                                           TDirection{"Down", 0, 1}, TDirection{"Up", 0, -1},
                                           TDirection{"Diagonal", 0.6, 0.8}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Bounces and walls ----------------------------------------------------

struct TBounceCase {
    const char* Name;
    std::vector<TWallRect> Walls;
    TBallPos Pos;
    TBallPos V;
    TBallPos End;
    bool FlipX, FlipY;
};
void PrintTo(const TBounceCase& C, std::ostream* Os) {
    *Os << C.Name;
}

class TBounce : public ::testing::TestWithParam<TBounceCase> {};

// The candidate point and the probes are tested with the way to them; the
// direction flips as the case says and the speed still drops by 0.2.
TEST_P(TBounce, EndsWhereTheCaseSays) {
    const TBounceCase& c = GetParam();
    const TSpielfeld course = FixtureCourse(40, 40, c.Walls);
    TPlayer p = RollingBall(c.Pos.X, c.Pos.Y, c.V.X, c.V.Y);
    const double oldSpeed = p.Speed;
    ASSERT_TRUE(MoveBall(p, course));
    EXPECT_NEAR(p.Pos.X, c.End.X, Eps);
    EXPECT_NEAR(p.Pos.Y, c.End.Y, Eps);
    const double scale = (oldSpeed - 0.2) / oldSpeed;
    EXPECT_NEAR(p.VX, (c.FlipX ? -c.V.X : c.V.X) * scale, Eps);
    EXPECT_NEAR(p.VY, (c.FlipY ? -c.V.Y : c.V.Y) * scale, Eps);
    EXPECT_NEAR(p.Speed, oldSpeed - 0.2, Eps);
    EXPECT_FALSE(p.CanShoot);
}

const std::vector<TWallRect> Corner = {{9, 9, 1, 1}, {11, 9, 1, 1}, {9, 11, 1, 1}, {11, 11, 1, 1}};

INSTANTIATE_TEST_SUITE_P(
    Walls, TBounce,
    ::testing::Values(
        // Ends one step's length back from where it was: Pos.X - old VX.
        TBounceCase{"VerticalWall", {{20, 0, 1, 40}}, {18.5, 10}, {2, 0}, {16.5, 10}, true, false},
        // VX 0: the x probe is the same wall pixel, so VY flips.
        TBounceCase{"HorizontalWallStraight", {{0, 20, 40, 1}}, {10, 18.5}, {0, 2}, {10, 16.5}, false, true},
        // Sideways into a horizontal wall: the x probe still lies in the wall.
        TBounceCase{"HorizontalWallSlanted", {{0, 20, 40, 1}}, {10, 18.5}, {1, 2}, {11, 16.5}, false, true},
        // Both probes would be free: x is preferred.
        TBounceCase{
            "SinglePixelXPreferred", {{20, 20, 1, 1}}, {18.5, 18.5}, {2, 2}, {16.5, 20.5}, true, false},
        // Both probes and the way back are walls: it stays, both components reversed.
        TBounceCase{"CornerWithNowhereToGo", Corner, {10.5, 10.5}, {1, 1}, {10.5, 10.5}, true, true},
        // The way is tested, not only where it ends.
        TBounceCase{"ThinWallOnTheWay", {{12, 0, 1, 40}}, {10, 10}, {3, 0}, {7, 10}, true, false},
        // The x probe lies on open ground, but its way crosses the thin wall: y flips.
        TBounceCase{"ProbeWayCrossesAWall", {{0, 12, 40, 1}}, {10.5, 10.5}, {-3, 3}, {7.5, 7.5}, false, true},
        // Every way out crosses one of two thin walls: it stays.
        TBounceCase{"BetweenThinWalls",
                    {{12, 0, 1, 40}, {9, 0, 1, 40}},
                    {10.5, 10.5},
                    {3, 1},
                    {10.5, 10.5},
                    true,
                    true},
        // Through a corner exactly: the diagonal pixel only, not the walls on either side.
        TBounceCase{"ExactCornerPass",
                    {{11, 10, 1, 1}, {10, 11, 1, 1}},
                    {10.5, 10.5},
                    {1, 1},
                    {11.5, 11.5},
                    false,
                    false},
        // A hair off the corner the way enters the wall beside it.
        TBounceCase{"NearCornerPass",
                    {{11, 10, 1, 1}, {10, 11, 1, 1}},
                    {10.5, 10.4},
                    {1, 1},
                    {9.5, 11.4},
                    true,
                    false},
        // Off the image before truncation: -0.3 would truncate into pixel 0.
        TBounceCase{"JustOffTheLeftEdge", {}, {1.5, 10.5}, {-1.8, 0}, {3.3, 10.5}, true, false},
        TBounceCase{"ExactlyOnTheRightEdge", {}, {38.5, 10.5}, {1.5, 0}, {37, 10.5}, true, false},
        TBounceCase{"JustOffTheTopEdge", {}, {10.5, 0.5}, {0, -0.6}, {10.5, 1.1}, false, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The ball in a corner with nowhere to go waits there, reversing every step,
// until its steps are short enough to stay in its own pixel; it never stands
// in a wall and comes to rest as anywhere.
TEST(BounceTest, CornerWithNowhereToGoWaitsForRest) {
    const TSpielfeld course = FixtureCourse(40, 40, Corner);
    TPlayer p = RollingBall(10.5, 10.5, 1, 1);
    int steps = 0;
    while (!p.CanShoot && steps < 100) {
        ASSERT_TRUE(MoveBall(p, course));
        ++steps;
        EXPECT_FALSE(course.IsWallAt(p.Pos.X, p.Pos.Y)) << steps;
        if (steps <= 4) {
            EXPECT_EQ(p.Pos.X, 10.5) << steps;
            EXPECT_EQ(p.Pos.Y, 10.5) << steps;
        }
    }
    EXPECT_EQ(steps, 7); // sqrt 2 lasts seven steps
}

// ---- The image's edge ---------------------------------------------------------

class TImageEdge : public ::testing::TestWithParam<TDirection> {};

// Outside the image is wall for the motion: the ball turns back at the edge
// (2 + 1.8 out, then 1.6 back from 19.8, then 1.4 + ... + 0.2 on).
TEST_P(TImageEdge, TurnsTheBallBack) {
    const TDirection d = GetParam();
    const TSpielfeld course = FixtureCourse(20, 20, {});
    TPlayer p = RollingBall(10 + 6 * d.DX, 10 + 6 * d.DY, 2 * d.DX, 2 * d.DY);
    int steps = 0;
    while (!p.CanShoot && steps < 100) {
        MoveBall(p, course);
        ++steps;
        ASSERT_TRUE(p.Pos.X >= 0 && p.Pos.Y >= 0 && p.Pos.X < 20 && p.Pos.Y < 20)
            << "step " << steps << ": " << p.Pos.X << "," << p.Pos.Y;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_NEAR(p.Pos.X, 10 + 2.6 * d.DX, Eps);
    EXPECT_NEAR(p.Pos.Y, 10 + 2.6 * d.DY, Eps);
}

INSTANTIATE_TEST_SUITE_P(Edges, TImageEdge,
                         ::testing::Values(TDirection{"Right", 1, 0}, TDirection{"Left", -1, 0},
                                           TDirection{"Down", 0, 1}, TDirection{"Up", 0, -1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Weak shots -------------------------------------------------------------

struct TWeakShotCase {
    const char* Name;
    double ShotX; // the SHOT argument; the velocity is a tenth of it
    std::vector<double> Moves;
};
void PrintTo(const TWeakShotCase& C, std::ostream* Os) {
    *Os << C.Name;
}

class TWeakShot : public ::testing::TestWithParam<TWeakShotCase> {};

// In plain double 0.4 - 0.2 leaves the double nearest 0.2, which would fail a
// double entry test: the ball would stop rolling without giving the shot back.
TEST_P(TWeakShot, RollsItsLastStepAndGivesTheShotBack) {
    const TWeakShotCase& c = GetParam();
    const TSpielfeld course = FixtureCourse(40, 40, {});
    TPlayer p = RollingBall(10, 10, c.ShotX / 10.0, 0);
    double x = 10;
    for (std::size_t i = 0; i < c.Moves.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_FALSE(p.CanShoot);
        EXPECT_TRUE(MoveBall(p, course));
        x += c.Moves[i];
        EXPECT_NEAR(p.Pos.X, x, Eps);
    }
    EXPECT_TRUE(p.CanShoot);
    EXPECT_EQ(p.Speed, 0.0);
    EXPECT_FALSE(MoveBall(p, course));
}

INSTANTIATE_TEST_SUITE_P(Shots, TWeakShot,
                         ::testing::Values(TWeakShotCase{"Speed04", 4, {0.4, 0.2}},
                                           TWeakShotCase{"Speed02", 2, {0.2}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Slots that do not move ---------------------------------------------------

// Only occupied slots whose player may not shoot roll; slots 1 and 100 are the
// ends of the scan.
TEST(MoveAllBallsTest, MovesOnlyRollingBallsOfOccupiedSlots) {
    const TSpielfeld course = FixtureCourse(100, 100, {});
    TPlayerTable players;
    players[1] = RollingBall(10, 10, 1, 0);
    players[2] = RollingBall(20, 20, 3, 4);
    players[2].CanShoot = true; // may shoot: never moves, whatever its speed
    players[3] = RollingBall(30, 30, 3, 4);
    players[3].Name = "---"; // free: frozen with its motion
    players[100] = RollingBall(40, 40, 0, -1);

    const TPlayerTable before = players;
    for (int step = 0; step < 3; ++step)
        MoveAllBalls(players, course);

    EXPECT_NEAR(players[1].Pos.X, 10 + 1 + 0.8 + 0.6, Eps);
    EXPECT_NEAR(players[100].Pos.Y, 40 - (1 + 0.8 + 0.6), Eps);
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(players[std::size_t(i)].Pos.X, before[std::size_t(i)].Pos.X);
        EXPECT_EQ(players[std::size_t(i)].Pos.Y, before[std::size_t(i)].Pos.Y);
        EXPECT_EQ(players[std::size_t(i)].VX, before[std::size_t(i)].VX);
        EXPECT_EQ(players[std::size_t(i)].VY, before[std::size_t(i)].VY);
        EXPECT_EQ(players[std::size_t(i)].Speed, before[std::size_t(i)].Speed);
        EXPECT_EQ(players[std::size_t(i)].CanShoot, before[std::size_t(i)].CanShoot);
    }
}

} // namespace

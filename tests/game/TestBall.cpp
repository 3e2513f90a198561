// The motion step on the software extended format against the hardware
// one: every step of every shot bit for bit, on the shipped holes and on
// the wall and corner cases of the motion tests.
#include "TestCourse.h"
#include "U_Ball.h"
#include "U_Spielfeld.h"

#include <QDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

bool SameBits(double A, double B) {
    return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

bool SameBall(const TBall& A, const TBall& B) {
    return SameBits(A.Pos.X, B.Pos.X) && SameBits(A.Pos.Y, B.Pos.Y) && SameBits(A.VX, B.VX) &&
           SameBits(A.VY, B.VY) && SameBits(A.Speed, B.Speed) && A.CanShoot == B.CanShoot &&
           A.Holed == B.Holed;
}

TBall Shot(TBallPos From, double VX, double VY) {
    TBall b;
    b.Pos = From;
    b.VX = VX;
    b.VY = VY;
    b.Speed = std::sqrt(VX * VX + VY * VY);
    b.CanShoot = false;
    return b;
}

// Rolls the shot to rest both ways; the number of steps, or -1 at the first
// step where they part.
int RollBoth(const TKollisionskarte& Course, TBall Ball, std::string& Where) {
    TBall soft = Ball;
    for (int step = 0; step < 5000; ++step) {
        const bool moved = StepBall(Ball, Course);
        const bool softMoved = StepBallEmulated(soft, Course);
        if (moved)
            DropIntoHole(Ball, Course);
        if (softMoved)
            DropIntoHole(soft, Course);
        if (moved != softMoved || !SameBall(Ball, soft)) {
            char text[160];
            std::snprintf(text, sizeof text, "step %d: %a,%a against %a,%a", step, Ball.Pos.X, Ball.Pos.Y,
                          soft.Pos.X, soft.Pos.Y);
            Where = text;
            return -1;
        }
        if (!moved)
            return step;
    }
    return 5000;
}

class TBallTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HardwareExtended())
            GTEST_SKIP() << "no hardware extended format to compare with";
    }
};

TEST_F(TBallTest, ShippedHolesRollAlikeInBothFormats) {
    const QDir dir(PUTT_COURSES_DIR "/platz");
    const QStringList holes = dir.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(holes.isEmpty());
    std::mt19937_64 random(32);
    for (const QString& name : holes) {
        TSpielfeld course;
        course.LoadCourse(dir.filePath(name).toStdString());
        int steps = 0;
        for (int shot = 0; shot < 300; ++shot) {
            // From the tee and from anywhere off the wall, every direction and strength.
            TBallPos from = course.GetStartPos();
            if (shot % 2) {
                from = {double(random() % std::uint64_t(course.Width())) + double(random() % 1000) / 1000.0,
                        double(random() % std::uint64_t(course.Height())) + double(random() % 1000) / 1000.0};
                if (course.IsWallAt(from.X, from.Y))
                    continue;
            }
            const double angle = double(random() % 100000) / 100000.0 * 6.283185307179586;
            const double strength = 0.15 + double(random() % 100000) / 100000.0 * 20.0;
            std::string where;
            const int n =
                RollBoth(course, Shot(from, strength * std::cos(angle), strength * std::sin(angle)), where);
            ASSERT_GE(n, 0) << name.toStdString() << " shot " << shot << " " << where;
            steps += n;
        }
        EXPECT_GT(steps, 300) << name.toStdString(); // the shots did roll
    }
}

struct TFixture {
    const char* Name;
    std::vector<TWallRect> Walls;
    TBallPos From;
};

TEST_F(TBallTest, WallsAndCornersRollAlikeInBothFormats) {
    const std::vector<TWallRect> corner = {{9, 9, 1, 1}, {11, 9, 1, 1}, {9, 11, 1, 1}, {11, 11, 1, 1}};
    const std::vector<TFixture> fixtures = {
        {"VerticalWall", {{20, 0, 1, 40}}, {18.5, 10}},
        {"HorizontalWall", {{0, 20, 40, 1}}, {10, 18.5}},
        {"SinglePixel", {{20, 20, 1, 1}}, {18.5, 18.5}},
        {"CornerWithNowhereToGo", corner, {10.5, 10.5}},
        {"BetweenThinWalls", {{12, 0, 1, 40}, {9, 0, 1, 40}}, {10.5, 10.5}},
        {"CornerPass", {{11, 10, 1, 1}, {10, 11, 1, 1}}, {10.5, 10.5}},
        {"NearCornerPass", {{11, 10, 1, 1}, {10, 11, 1, 1}}, {10.5, 10.4}},
        {"Edges", {}, {1.5, 0.5}},
    };
    for (const TFixture& f : fixtures) {
        const TSpielfeld course = FixtureCourse(40, 40, f.Walls);
        // Exact diagonals, axis-parallel shots and odd directions, slowest roll to strongest shot.
        for (const TBallPos dir : {TBallPos{1, 1}, TBallPos{1, 0}, TBallPos{0, 1}, TBallPos{-1, 1},
                                   TBallPos{-3, 1}, TBallPos{1, -0.1}, TBallPos{-1, -1}})
            for (double speed = 0.21; speed <= 20.0; speed *= 1.37) {
                const double norm = std::hypot(dir.X, dir.Y);
                std::string where;
                ASSERT_GE(RollBoth(course, Shot(f.From, speed * dir.X / norm, speed * dir.Y / norm), where),
                          0)
                    << f.Name << " speed " << speed << " " << where;
            }
    }
}

// The threshold cases: a speed that decays onto the double nearest 0.2 rolls
// once more in extended precision, and both formats must see it.
TEST_F(TBallTest, SpeedsAtTheRestThresholdStopAlike) {
    const TSpielfeld course = FixtureCourse(40, 40, {});
    for (const double speed :
         {0.4, 0.6, 0.2 + 0.2, std::nextafter(0.4, 1.0), std::nextafter(0.4, 0.0), 1.0, 0.2000001}) {
        std::string where;
        EXPECT_GE(RollBoth(course, Shot({20, 20}, speed, 0), where), 0) << speed << " " << where;
        EXPECT_GE(RollBoth(course, Shot({20, 20}, speed * 0.6, speed * 0.8), where), 0)
            << speed << " " << where;
    }
}

} // namespace

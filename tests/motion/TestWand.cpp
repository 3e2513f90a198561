// Walls hold: no ball crosses a wall or leaves the image, whatever its speed.
#include "RollingBall.h"
#include "TestCourse.h"
#include "U_Bewegung.h"

#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The client's strongest shot, pixels a step.
constexpr double StrongestShot = 20.0;

bool InImage(const TSpielfeld& Course, TBallPos P) {
    return P.X >= 0 && P.Y >= 0 && P.X < Course.Width() && P.Y < Course.Height();
}

// ---- Thin walls crossed at every speed ------------------------------------------

struct TCrossCase {
    const char* Name;
    std::vector<TWallRect> Walls;
    TBallPos Start;
    TBallPos Dir;
    // -1 or 1 for the two sides of the wall, 0 on it.
    int (*Side)(int X, int Y);
};
void PrintTo(const TCrossCase& C, std::ostream* Os) {
    *Os << C.Name;
}

int LeftOrRightOf30(int X, int) {
    return X < 30 ? -1 : X > 30 ? 1 : 0;
}
int AboveOrBelow30(int, int Y) {
    return Y < 30 ? -1 : Y > 30 ? 1 : 0;
}
// The staircase of pixels (k, k) and (k + 1, k): two pixels thick along the
// diagonal, joined side to side.
int BelowOrAboveStaircase(int X, int Y) {
    return Y > X ? -1 : Y < X - 1 ? 1 : 0;
}
std::vector<TWallRect> Staircase() {
    std::vector<TWallRect> walls;
    for (int k = 0; k < 59; ++k)
        walls.push_back({k, k, 2, 1});
    return walls;
}

class TThinWall : public ::testing::TestWithParam<TCrossCase> {};

// From a start a fraction of a pixel to a few pixels off the wall, every
// speed from the slowest roll to the strongest shot, run to rest: every
// position lies in the image, off the wall, on the side it started.
TEST_P(TThinWall, IsNeverCrossed) {
    const TCrossCase& c = GetParam();
    const TSpielfeld course = FixtureCourse(60, 60, c.Walls);
    const double norm = std::hypot(c.Dir.X, c.Dir.Y);
    const int side = c.Side(int(c.Start.X), int(c.Start.Y));
    ASSERT_NE(side, 0);
    int runs = 0;
    for (double back : {0.0, 0.45, 0.95, 1.5, 3.25})
        for (double speed = 0.25; speed <= StrongestShot; speed += 0.05) {
            const TBallPos start{c.Start.X - back * c.Dir.X / norm, c.Start.Y - back * c.Dir.Y / norm};
            ASSERT_EQ(c.Side(int(start.X), int(start.Y)), side);
            TPlayer p = RollingBall(start.X, start.Y, speed * c.Dir.X / norm, speed * c.Dir.Y / norm);
            for (int step = 0; step < 200 && !p.CanShoot; ++step) {
                MoveBall(p, course);
                ASSERT_TRUE(InImage(course, p.Pos) && c.Side(int(p.Pos.X), int(p.Pos.Y)) == side)
                    << "speed " << speed << " from " << start.X << "," << start.Y << ", step " << step << ": "
                    << p.Pos.X << "," << p.Pos.Y;
            }
            ASSERT_TRUE(p.CanShoot);
            ++runs;
        }
    EXPECT_GT(runs, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, TThinWall,
    ::testing::Values(
        TCrossCase{"VerticalFromTheLeft", {{30, 0, 1, 60}}, {29.5, 20.5}, {1, 0}, LeftOrRightOf30},
        TCrossCase{"VerticalFromTheRight", {{30, 0, 1, 60}}, {31.5, 20.5}, {-1, 0}, LeftOrRightOf30},
        TCrossCase{"VerticalSlanted", {{30, 0, 1, 60}}, {29.9, 20.3}, {0.6, 0.8}, LeftOrRightOf30},
        TCrossCase{
            "VerticalSlantedFromTheRight", {{30, 0, 1, 60}}, {31.2, 40.7}, {-0.8, -0.6}, LeftOrRightOf30},
        // Through pixel corners exactly, on the wall's column.
        TCrossCase{"VerticalDiagonal", {{30, 0, 1, 60}}, {29.5, 20.5}, {1, 1}, LeftOrRightOf30},
        TCrossCase{"HorizontalFromAbove", {{0, 30, 60, 1}}, {20.5, 29.5}, {0, 1}, AboveOrBelow30},
        TCrossCase{"HorizontalFromBelow", {{0, 30, 60, 1}}, {20.5, 31.5}, {0, -1}, AboveOrBelow30},
        TCrossCase{"HorizontalDiagonalFromBelow", {{0, 30, 60, 1}}, {20.5, 31}, {-1, -1}, AboveOrBelow30},
        TCrossCase{"StaircaseAcross", Staircase(), {20.5, 23.5}, {1, -1}, BelowOrAboveStaircase},
        TCrossCase{"StaircaseAcrossFromAbove", Staircase(), {33.5, 30.5}, {-1, 1}, BelowOrAboveStaircase},
        TCrossCase{"StaircaseSideways", Staircase(), {20.5, 23.5}, {1, 0}, BelowOrAboveStaircase},
        TCrossCase{"StaircaseUpwards", Staircase(), {20.5, 23.5}, {0.3, -1}, BelowOrAboveStaircase},
        TCrossCase{"StaircaseDownwards", Staircase(), {33.5, 30.5}, {-0.2, 1}, BelowOrAboveStaircase}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Random shots on whole courses ---------------------------------------------------

// The open pixels a ball at From can reach without crossing a wall: joined
// by a side or, since an exact corner pass enters the diagonal pixel, a corner.
std::vector<bool> Reachable(const TSpielfeld& Course, TBallPos From) {
    const int w = Course.Width();
    const int h = Course.Height();
    std::vector<bool> seen(std::size_t(w) * std::size_t(h), false);
    const TColor wall = Course.WallColor();
    std::deque<std::pair<int, int>> todo{{int(From.X), int(From.Y)}};
    seen[std::size_t(int(From.Y)) * std::size_t(w) + std::size_t(int(From.X))] = true;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop_front();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || Course.Pixel(nx, ny) == wall)
                    continue;
                const std::size_t i = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
                if (!seen[i]) {
                    seen[i] = true;
                    todo.emplace_back(nx, ny);
                }
            }
    }
    return seen;
}

// A 1-pixel wall closes a chamber in the middle of open ground; the tee lies inside.
TSpielfeld Chamber() {
    QImage image = FixtureImage(80, 60, {{20, 15, 41, 1}, {20, 45, 41, 1}, {20, 15, 1, 31}, {60, 15, 1, 31}});
    image.setPixel(30, 30, qRgb(0, 0, 0));
    TSpielfeld course;
    LoadImage(course, image);
    return course;
}

struct TShotCourse {
    std::string Name;
    TSpielfeld Course;
};

// The default course, every course shipped (course sets included) and the chamber.
std::vector<TShotCourse> ShotCourses() {
    std::vector<TShotCourse> courses;
    QDirIterator files(PUTT_COURSES_DIR, {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        TShotCourse c{path.toStdString(), {}};
        c.Course.LoadCourse(c.Name);
        courses.push_back(std::move(c));
    }
    courses.push_back({"chamber", Chamber()});
    return courses;
}

// Uniform in [0, 1) from the generator's own output, which the standard fixes
// bit for bit (its distributions it does not).
double Uniform(std::mt19937_64& Gen) {
    return double(Gen() >> 11) * 0x1p-53;
}

// Thousands of shots, each from where the last came to rest (from the tee
// again after a drop): the strongest in eight directions first, then random
// ones, a few far beyond the strongest. No position ever lies outside the
// image, on a wall, or beyond the walls that enclose the tee.
TEST(RandomShotTest, NoBallLeavesTheImageOrCrossesAWall) {
    const std::vector<TShotCourse> courses = ShotCourses();
    ASSERT_GE(courses.size(), 2u);
    bool sawDefault = false;
    for (const TShotCourse& c : courses) {
        SCOPED_TRACE(c.Name);
        sawDefault = sawDefault || c.Name.ends_with("/test.bmp");
        const TSpielfeld& course = c.Course;
        const TBallPos tee = course.GetStartPos();
        ASSERT_TRUE(InImage(course, tee));
        ASSERT_FALSE(course.IsWallAt(tee.X, tee.Y));
        const std::vector<bool> reachable = Reachable(course, tee);
        std::mt19937_64 gen(20);
        TPlayerTable players;
        TPlayer& p = players[1];
        p.Name = "ball";
        p.Pos = tee;
        for (int shot = 0; shot < 3000; ++shot) {
            double speed = 0;
            double angle = 0;
            if (shot < 8) {
                p.Pos = tee;
                speed = StrongestShot;
                angle = shot * std::numbers::pi / 4;
            } else {
                // Now and then beyond the client's strongest, up to what the server takes.
                const double u = Uniform(gen);
                const double top = u < 0.95 ? StrongestShot : u < 0.99 ? 100 : 1400;
                speed = 0.2 + Uniform(gen) * top;
                angle = Uniform(gen) * 2 * std::numbers::pi;
            }
            if (p.Holed) {
                p.Holed = false;
                p.Pos = tee;
            }
            const TBallPos from = p.Pos;
            p = RollingBall(from.X, from.Y, speed * std::cos(angle), speed * std::sin(angle));
            for (int step = 0; step < 10000 && !p.CanShoot && !p.Holed; ++step) {
                MoveAllBalls(players, course);
                const bool ok = InImage(course, p.Pos) &&
                                reachable[std::size_t(int(p.Pos.Y)) * std::size_t(course.Width()) +
                                          std::size_t(int(p.Pos.X))];
                ASSERT_TRUE(ok) << "shot " << shot << " from " << from.X << "," << from.Y << " speed "
                                << speed << " angle " << angle << ", step " << step << ": " << p.Pos.X << ","
                                << p.Pos.Y;
            }
            ASSERT_TRUE(p.CanShoot || p.Holed);
        }
    }
    EXPECT_TRUE(sawDefault);
}

} // namespace

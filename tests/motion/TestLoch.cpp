// Holes: the hole map of the course, the drop after the motion step, and the
// rule that a course without a hole moves every ball exactly as before.
#include "RollingBall.h"
#include "TestCourse.h"
#include "U_Bewegung.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Courses without a hole move as before -----------------------------------

// FNV-1a over every bit of the motion state of every slot.
struct THash {
    std::uint64_t Value = 14695981039346656037ull;
    void Add(std::uint64_t Bits) {
        for (int i = 0; i < 8; ++i) {
            Value ^= (Bits >> (8 * i)) & 0xFF;
            Value *= 1099511628211ull;
        }
    }
    void Add(double D) { Add(std::bit_cast<std::uint64_t>(D)); }
};

struct TTrajectory {
    std::uint64_t Hash;
    int Steps;
};

// Runs whole motion steps (the drop included) until every ball rests; the
// hash covers positions, velocities, speeds and the right to shoot after each.
TTrajectory RunToRest(TPlayerTable& Players, const TSpielfeld& Course) {
    THash h;
    int steps = 0;
    auto rolling = [&] {
        for (const TPlayer& p : Players)
            if (p.Occupied() && !p.CanShoot && RollsAtSpeed(p.Speed))
                return true;
        return false;
    };
    while (rolling() && steps < 1000) {
        MoveAllBalls(Players, Course);
        ++steps;
        for (int i = 1; i <= MaxPlayers; ++i) {
            const TPlayer& p = Players[std::size_t(i)];
            h.Add(p.Pos.X);
            h.Add(p.Pos.Y);
            h.Add(p.VX);
            h.Add(p.VY);
            h.Add(p.Speed);
            h.Add(std::uint64_t(p.CanShoot));
        }
    }
    return {h.Value, steps};
}

struct TSameCase {
    const char* Name;
    TSpielfeld Course;
    TPlayerTable Players;
    TTrajectory Before; // recorded with the motion step as it was before holes
};

TSpielfeld FramedCourse(int W, int H, std::vector<TWallRect> Inner) {
    Inner.push_back({0, 0, W, 1});
    Inner.push_back({0, H - 1, W, 1});
    Inner.push_back({0, 0, 1, H});
    Inner.push_back({W - 1, 0, 1, H});
    return FixtureCourse(W, H, Inner);
}

TSameCase OneBall(const char* Name, TSpielfeld Course, TPlayer Ball, TTrajectory Before) {
    TSameCase c{Name, std::move(Course), {}, Before};
    c.Players[1] = Ball;
    return c;
}

// Every case of the motion tests, the shot over the network, and 100 balls
// of many speeds among obstacles.
std::vector<TSameCase> SameCases() {
    std::vector<TSameCase> cases;
    const struct {
        const char* Open;
        const char* Off;
        double DX, DY;
        TTrajectory OpenBefore, OffBefore;
    } dirs[] = {
        {"OpenRight", "OffRight", 1, 0, {0x0e4d884aaaa3ec90ull, 5}, {0x3aa5fcae89011fd9ull, 10}},
        {"OpenLeft", "OffLeft", -1, 0, {0xa1b5ea3957717af1ull, 5}, {0x1d8c9d1808946e0cull, 10}},
        {"OpenDown", "OffDown", 0, 1, {0xa87c825822296670ull, 5}, {0x87940b3ccb53d911ull, 10}},
        {"OpenUp", "OffUp", 0, -1, {0xb6b8eedc137d0089ull, 5}, {0x0ff64bb6a251c7f4ull, 10}},
        {"OpenDiagonal", "OffDiagonal", 0.6, 0.8, {0xf684fcf5f8516a55ull, 5}, {0x0d26a32330183133ull, 10}}};
    for (const auto& d : dirs) {
        cases.push_back(OneBall(d.Open, FixtureCourse(100, 100, {}),
                                RollingBall(50, 50, 1.1 * d.DX, 1.1 * d.DY), d.OpenBefore));
        cases.push_back(OneBall(d.Off, FixtureCourse(20, 20, {}),
                                RollingBall(10 + 6 * d.DX, 10 + 6 * d.DY, 2 * d.DX, 2 * d.DY), d.OffBefore));
    }
    const std::vector<TWallRect> corner = {{9, 9, 1, 1}, {11, 9, 1, 1}, {9, 11, 1, 1}, {11, 11, 1, 1}};
    cases.push_back(OneBall("VerticalWall", FixtureCourse(40, 40, {{20, 0, 1, 40}}),
                            RollingBall(18.5, 10, 2, 0), {0x1673757321fa834eull, 10}));
    cases.push_back(OneBall("HorizontalWallStraight", FixtureCourse(40, 40, {{0, 20, 40, 1}}),
                            RollingBall(10, 18.5, 0, 2), {0x132b9bcfc8cadcb6ull, 10}));
    cases.push_back(OneBall("HorizontalWallSlanted", FixtureCourse(40, 40, {{0, 20, 40, 1}}),
                            RollingBall(10, 18.5, 1, 2), {0x60b0d6d5149755c2ull, 11}));
    cases.push_back(OneBall("SinglePixelXPreferred", FixtureCourse(40, 40, {{20, 20, 1, 1}}),
                            RollingBall(18.5, 18.5, 2, 2), {0xfcd794efec86bd55ull, 14}));
    cases.push_back(OneBall("CornerEndsInWall", FixtureCourse(40, 40, corner), RollingBall(10.5, 10.5, 1, 1),
                            {0xdce09196d5a79007ull, 7}));
    cases.push_back(OneBall("PassesThinWall", FixtureCourse(40, 40, {{12, 0, 1, 40}}),
                            RollingBall(10, 10, 3, 0), {0x65849c2c478cb999ull, 14}));
    cases.push_back(OneBall("WeakSpeed04", FixtureCourse(40, 40, {}), RollingBall(10, 10, 0.4, 0),
                            {0xd1a763e50057808aull, 2}));
    cases.push_back(OneBall("WeakSpeed02", FixtureCourse(40, 40, {}), RollingBall(10, 10, 0.2, 0),
                            {0xdea0d46052234e05ull, 1}));
    cases.push_back(OneBall("NetworkShot", FramedCourse(60, 30, {{40, 0, 1, 30}}), RollingBall(10, 15, 5, 0),
                            {0x0dc9e2be1cd97012ull, 24}));

    TSameCase table{"SlotsThatDoNotMove", FixtureCourse(100, 100, {}), {}, {0x8bdb883246f34480ull, 5}};
    table.Players[1] = RollingBall(10, 10, 1, 0);
    table.Players[2] = RollingBall(20, 20, 3, 4);
    table.Players[2].CanShoot = true;
    table.Players[3] = RollingBall(30, 30, 3, 4);
    table.Players[3].Name = "---";
    table.Players[100] = RollingBall(40, 40, 0, -1);
    cases.push_back(std::move(table));

    TSameCase sweep{
        "HundredBallsAmongObstacles",
        FramedCourse(160, 100, {{60, 10, 8, 40}, {100, 55, 30, 6}, {20, 70, 12, 12}, {130, 20, 2, 2}}),
        {},
        {0xa83c83b8b4774718ull, 24}};
    // No sine or cosine: every compiler and library gives these starts to the bit.
    for (int i = 1; i <= MaxPlayers; ++i)
        sweep.Players[std::size_t(i)] =
            RollingBall(40 + i % 7, 40 + i % 5, 0.61 * (i % 13 - 6), 0.43 * (i % 17 - 8) + 0.05);
    cases.push_back(std::move(sweep));
    return cases;
}

TEST(NoHoleTest, EveryCaseMovesBitForBitAsBefore) {
    for (TSameCase& c : SameCases()) {
        SCOPED_TRACE(c.Name);
        // ASSERT_FALSE(c.Course.HasHole());
        const TTrajectory now = RunToRest(c.Players, c.Course);
        EXPECT_EQ(now.Hash, c.Before.Hash);
        EXPECT_EQ(now.Steps, c.Before.Steps);
    }
}

// ---- The hole map ------------------------------------------------------------

constexpr QRgb Magenta = 0xFFFF00FF;

QImage WithHoles(QImage Image, const std::vector<TWallRect>& Holes, QRgb Colour = Magenta) {
    for (const TWallRect& r : Holes)
        for (int x = r.X; x < r.X + r.W; ++x)
            for (int y = r.Y; y < r.Y + r.H; ++y)
                Image.setPixel(x, y, Colour);
    return Image;
}

TSpielfeld Course(const QImage& Image) {
    TSpielfeld c;
    LoadImage(c, Image);
    return c;
}

TEST(HoleMapTest, OnlyPureMagentaIsHoleAndNeverOutsideTheImage) {
    const TSpielfeld c = Course(WithHoles(WithHoles(FixtureImage(20, 10, {}), {{5, 5, 2, 1}}), {{8, 5, 1, 1}},
                                          0xFFFE00FF)); // one unit off magenta
    ASSERT_TRUE(c.HasHole());
    EXPECT_TRUE(c.IsHole(5, 5));
    EXPECT_TRUE(c.IsHole(6, 5));
    EXPECT_FALSE(c.IsHole(8, 5));
    EXPECT_FALSE(c.IsHole(4, 5));
    EXPECT_TRUE(c.IsHoleAt(6.99, 5.5));
    EXPECT_FALSE(c.IsHoleAt(7.0, 5.5));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 5}, {20, 5}, {5, -1}, {5, 10}})
        EXPECT_FALSE(c.IsHole(x, y)) << x << "," << y;
    for (const double bad : {std::nan(""), 1e300, -1e300, -1.0})
        EXPECT_FALSE(c.IsHoleAt(bad, 5.5)) << bad;
}

TEST(HoleMapTest, NoHoleWithoutMagentaOrWhenMagentaIsTheWall) {
    EXPECT_FALSE(Course(FixtureImage(20, 10, {{3, 3, 2, 2}})).HasHole());
    QImage magentaWalls = WithHoles(FixtureImage(20, 10, {}), {{0, 0, 1, 1}, {5, 5, 3, 3}});
    const TSpielfeld walls = Course(magentaWalls);
    EXPECT_FALSE(walls.HasHole());
    EXPECT_FALSE(walls.IsHole(6, 6));
    EXPECT_TRUE(walls.IsWallAt(6, 6));
    // A second course replaces the map, as it replaces the picture.
    TSpielfeld c = Course(WithHoles(FixtureImage(20, 10, {}), {{5, 5, 1, 1}}));
    LoadImage(c, FixtureImage(40, 40, {}));
    EXPECT_FALSE(c.HasHole());
    EXPECT_FALSE(c.IsHole(5, 5));
}

// ---- Dropping -------------------------------------------------------------------

struct THoleCase {
    const char* Name;
    std::vector<TWallRect> Walls;
    std::vector<TWallRect> Holes;
    TBallPos Pos;
    TBallPos V;
    bool Holed;   // after the first step
    TBallPos End; // after the first step
};
void PrintTo(const THoleCase& C, std::ostream* Os) {
    *Os << C.Name;
}

class TDrop : public ::testing::TestWithParam<THoleCase> {};

// The motion step runs as before; only then does a slow ball on a hole pixel drop.
TEST_P(TDrop, DropsWhenSlowOnAHolePixelAfterTheStep) {
    const THoleCase& c = GetParam();
    const TSpielfeld course = Course(WithHoles(FixtureImage(40, 40, c.Walls), c.Holes));
    TPlayerTable players;
    players[1] = RollingBall(c.Pos.X, c.Pos.Y, c.V.X, c.V.Y);
    TPlayer plain = players[1]; // the same ball on the same course without the drop
    MoveBall(plain, course);

    EXPECT_EQ(MoveAllBalls(players, course), c.Holed);
    const TPlayer& p = players[1];
    EXPECT_NEAR(p.Pos.X, c.End.X, 1e-9);
    EXPECT_NEAR(p.Pos.Y, c.End.Y, 1e-9);
    EXPECT_EQ(p.Pos.X, plain.Pos.X); // dropping never moves the ball
    EXPECT_EQ(p.Pos.Y, plain.Pos.Y);
    EXPECT_EQ(p.Holed, c.Holed);
    if (c.Holed) {
        EXPECT_EQ(p.Speed, 0.0);
        EXPECT_EQ(p.VX, 0.0);
        EXPECT_EQ(p.VY, 0.0);
        EXPECT_FALSE(p.CanShoot);
        // It lies there for good: later steps neither move it nor drop it again.
        EXPECT_FALSE(MoveAllBalls(players, course));
        EXPECT_EQ(players[1].Pos.X, plain.Pos.X);
    } else {
        EXPECT_EQ(p.Speed, plain.Speed);
        EXPECT_EQ(p.VX, plain.VX);
        EXPECT_EQ(p.CanShoot, plain.CanShoot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holes, TDrop,
    ::testing::Values(
        THoleCase{"SlowBallDrops", {}, {{20, 10, 1, 1}}, {18.5, 10.5}, {1.5, 0}, true, {20, 10.5}},
        // 5.2 slows to 5: at most 5 drops.
        THoleCase{"SpeedFiveDrops", {}, {{15, 10, 1, 1}}, {10.5, 10.5}, {5.2, 0}, true, {15.7, 10.5}},
        // 5.4 slows to 5.2: over the hole and on.
        THoleCase{"FastBallRollsOver", {}, {{15, 10, 1, 1}}, {10.5, 10.5}, {5.4, 0}, false, {15.9, 10.5}},
        // Speed 0.3 stops on the hole: the drop takes the shot back again.
        THoleCase{"ComesToRestOnTheHole", {}, {{10, 10, 1, 1}}, {9.9, 10.5}, {0.3, 0}, true, {10.2, 10.5}},
        THoleCase{"HolePixelBesideAWall",
                  {{20, 0, 1, 40}},
                  {{19, 0, 1, 40}},
                  {17.5, 10.5},
                  {1.5, 0},
                  true,
                  {19, 10.5}},
        // The wall beside the hole bounces as before; the ball lands off the hole.
        THoleCase{"WallBesideTheHoleBounces",
                  {{20, 0, 1, 40}},
                  {{19, 0, 1, 40}},
                  {18.5, 10.5},
                  {2, 0},
                  false,
                  {16.5, 10.5}},
        THoleCase{"BounceLandsInTheHole",
                  {{20, 0, 1, 40}},
                  {{16, 0, 1, 40}},
                  {18.5, 10.5},
                  {2, 0},
                  true,
                  {16.5, 10.5}},
        // Truncated toward zero as everywhere: -0.3 lies in pixel 0.
        THoleCase{"TruncatedTowardZero", {}, {{0, 10, 1, 1}}, {1.5, 10.5}, {-1.8, 0}, true, {-0.3, 10.5}},
        THoleCase{"StopsShortOfTheHole", {}, {{12, 10, 1, 1}}, {10.5, 10.5}, {1.4, 0}, false, {11.9, 10.5}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Magenta as the wall colour: a wall like any other, nobody drops.
TEST(DropTest, MagentaWallsBounceAndNeverDrop) {
    QImage image = FixtureImage(40, 40, {});
    image = WithHoles(image, {{0, 0, 1, 1}, {20, 0, 1, 40}});
    const TSpielfeld course = Course(image);
    ASSERT_FALSE(course.HasHole());
    TPlayerTable players;
    players[1] = RollingBall(18.5, 10.5, 2, 0);
    while (!players[1].CanShoot)
        EXPECT_FALSE(MoveAllBalls(players, course));
    EXPECT_FALSE(players[1].Holed);
    EXPECT_LT(players[1].Pos.X, 18.5); // turned back by the wall
}

} // namespace

namespace {

// The default course: its hole lies where its picture is, and two strokes
// from the tee reach it.
TEST(DefaultCourseTest, HoleIsReachableFromTheTee) {
    TSpielfeld course;
    course.LoadCourse(PUTT_COURSES_DIR "/test.bmp");
    ASSERT_TRUE(course.HasHole());
    EXPECT_TRUE(course.IsHole(530, 90));
    EXPECT_FALSE(course.IsHole(530, 76)); // the rim around it is ground
    EXPECT_EQ(course.GetStartPos().X, 60);
    EXPECT_EQ(course.GetStartPos().Y, 200);

    TPlayerTable players;
    TPlayer& p = players[1];
    p.Name = "ball";
    p.Pos = course.GetStartPos();
    int strokes = 0;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-153, 128}, {26, 152}}) {
        ASSERT_FALSE(p.Holed);
        p = RollingBall(p.Pos.X, p.Pos.Y, x / 10.0, y / 10.0);
        ++strokes;
        for (int step = 0; step < 1000 && !p.CanShoot && !p.Holed; ++step)
            MoveAllBalls(players, course);
    }
    EXPECT_TRUE(p.Holed);
    EXPECT_EQ(strokes, 2);
}

} // namespace

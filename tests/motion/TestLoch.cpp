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
    TTrajectory Recorded;
};

TSpielfeld FramedCourse(int W, int H, std::vector<TWallRect> Inner) {
    Inner.push_back({0, 0, W, 1});
    Inner.push_back({0, H - 1, W, 1});
    Inner.push_back({0, 0, 1, H});
    Inner.push_back({W - 1, 0, 1, H});
    return FixtureCourse(W, H, Inner);
}

TSameCase OneBall(const char* Name, TSpielfeld Course, TPlayer Ball, TTrajectory Recorded) {
    TSameCase c{Name, std::move(Course), {}, Recorded};
    c.Players[1] = Ball;
    return c;
}

// Every case of the motion tests whose way meets no wall and stays in the
// image, the shot over the network, and one motion table: recorded with the
// motion step as it was before holes and before the way was tested.
std::vector<TSameCase> SameCases() {
    std::vector<TSameCase> cases;
    const struct {
        const char* Name;
        double DX, DY;
        TTrajectory Recorded;
    } dirs[] = {{"OpenRight", 1, 0, {0x0e4d884aaaa3ec90ull, 5}},
                {"OpenLeft", -1, 0, {0xa1b5ea3957717af1ull, 5}},
                {"OpenDown", 0, 1, {0xa87c825822296670ull, 5}},
                {"OpenUp", 0, -1, {0xb6b8eedc137d0089ull, 5}},
                {"OpenDiagonal", 0.6, 0.8, {0xf684fcf5f8516a55ull, 5}}};
    for (const auto& d : dirs)
        cases.push_back(OneBall(d.Name, FixtureCourse(100, 100, {}),
                                RollingBall(50, 50, 1.1 * d.DX, 1.1 * d.DY), d.Recorded));
    cases.push_back(OneBall("VerticalWall", FixtureCourse(40, 40, {{20, 0, 1, 40}}),
                            RollingBall(18.5, 10, 2, 0), {0x1673757321fa834eull, 10}));
    cases.push_back(OneBall("HorizontalWallStraight", FixtureCourse(40, 40, {{0, 20, 40, 1}}),
                            RollingBall(10, 18.5, 0, 2), {0x132b9bcfc8cadcb6ull, 10}));
    cases.push_back(OneBall("HorizontalWallSlanted", FixtureCourse(40, 40, {{0, 20, 40, 1}}),
                            RollingBall(10, 18.5, 1, 2), {0x60b0d6d5149755c2ull, 11}));
    cases.push_back(OneBall("SinglePixelXPreferred", FixtureCourse(40, 40, {{20, 20, 1, 1}}),
                            RollingBall(18.5, 18.5, 2, 2), {0xfcd794efec86bd55ull, 14}));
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
    return cases;
}

// The cases whose way meets a wall or the image's edge, recorded when the way
// began to be tested (before that these balls went through and off).
std::vector<TSameCase> WallCases() {
    std::vector<TSameCase> cases;
    const struct {
        const char* Name;
        double DX, DY;
        TTrajectory Recorded;
    } dirs[] = {{"EdgeRight", 1, 0, {0x57d1aa17fa423af1ull, 10}},
                {"EdgeLeft", -1, 0, {0xe6835fecf74cce23ull, 10}},
                {"EdgeDown", 0, 1, {0x8565e1dca29dabc1ull, 10}},
                {"EdgeUp", 0, -1, {0xc04006fdc39724dbull, 10}},
                {"EdgeDiagonal", 0.6, 0.8, {0x51ff346a975a65f2ull, 10}}};
    for (const auto& d : dirs)
        cases.push_back(OneBall(d.Name, FixtureCourse(20, 20, {}),
                                RollingBall(10 + 6 * d.DX, 10 + 6 * d.DY, 2 * d.DX, 2 * d.DY), d.Recorded));
    const std::vector<TWallRect> corner = {{9, 9, 1, 1}, {11, 9, 1, 1}, {9, 11, 1, 1}, {11, 11, 1, 1}};
    cases.push_back(OneBall("CornerWithNowhereToGo", FixtureCourse(40, 40, corner),
                            RollingBall(10.5, 10.5, 1, 1), {0x19c92558b20475efull, 7}));
    cases.push_back(OneBall("ThinWallOnTheWay", FixtureCourse(40, 40, {{12, 0, 1, 40}}),
                            RollingBall(10, 10, 3, 0), {0xf649425f594a59a1ull, 14}));
    cases.push_back(OneBall("BetweenThinWalls", FixtureCourse(40, 40, {{12, 0, 1, 40}, {9, 0, 1, 40}}),
                            RollingBall(10.5, 10.5, 3, 1), {0x53a8b86453c7be8bull, 15}));
    cases.push_back(OneBall("ExactCornerPass", FixtureCourse(40, 40, {{11, 10, 1, 1}, {10, 11, 1, 1}}),
                            RollingBall(10.5, 10.5, 1, 1), {0x4e5a388d70dcafc7ull, 7}));

    TSameCase sweep{
        "HundredBallsAmongObstacles",
        FramedCourse(160, 100, {{60, 10, 8, 40}, {100, 55, 30, 6}, {20, 70, 12, 12}, {130, 20, 2, 2}}),
        {},
        {0xe2e4fc18183a9eb0ull, 24}};
    // No sine or cosine: every compiler and library gives these starts to the bit.
    for (int i = 1; i <= MaxPlayers; ++i)
        sweep.Players[std::size_t(i)] =
            RollingBall(40 + i % 7, 40 + i % 5, 0.61 * (i % 13 - 6), 0.43 * (i % 17 - 8) + 0.05);
    cases.push_back(std::move(sweep));

    std::vector<TWallRect> staircase;
    for (int k = 0; k < 59; ++k)
        staircase.push_back({k, k, 2, 1});
    TSameCase stairs{
        "HundredBallsBelowAStaircase", FixtureCourse(60, 60, staircase), {}, {0x10743592dcda966bull, 40}};
    for (int i = 1; i <= MaxPlayers; ++i)
        stairs.Players[std::size_t(i)] =
            RollingBall(15 + i % 7, 35 + i % 5, 0.97 * (i % 13 - 6), 0.71 * (i % 17 - 8) + 0.05);
    cases.push_back(std::move(stairs));
    return cases;
}

TEST(NoHoleTest, EveryCaseMovesBitForBitAsRecorded) {
    std::vector<TSameCase> cases = SameCases();
    for (TSameCase& c : WallCases())
        cases.push_back(std::move(c));
    for (TSameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTrajectory now = RunToRest(c.Players, c.Course);
        EXPECT_EQ(now.Hash, c.Recorded.Hash) << std::hex << now.Hash;
        EXPECT_EQ(now.Steps, c.Recorded.Steps);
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
        // A hole on the image's edge: the ball that reaches it stays in the image.
        THoleCase{"HoleOnTheImageEdge", {}, {{0, 10, 1, 1}}, {1.5, 10.5}, {-1.2, 0}, true, {0.3, 10.5}},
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

// A shot over a real connection: the ball rolls, bounces, rests, and the
// player may shoot again.
#include "TestNet.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// "05 X,Y" for a table with one player.
bool ParsePosition(const std::string& Reply, int& X, int& Y) {
    return std::sscanf(Reply.c_str(), "05 %d,%d", &X, &Y) == 2;
}

TEST(BewegungNetzTest, ShotRollsBouncesAndGivesTheShotBack) {
    // A framed course with a wall across at x 40; the start pixel is black.
    TServerFixture::TOptions options;
    options.Course =
        FixtureImage(60, 30, {{0, 0, 60, 1}, {0, 29, 60, 1}, {0, 0, 1, 30}, {59, 0, 1, 30}, {40, 0, 1, 30}});
    options.Course.setPixel(10, 15, 0xFF000000);
    TServerFixture f(options);
    TPuttzentrale& server = *f.Server;
    ASSERT_NE(f.Port(), 0);

    TTestConnection c(f.Port());
    ASSERT_TRUE(WaitUntil([&] { return c.Connected(); }));
    EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
    EXPECT_EQ(c.Ask("JOIN putter").substr(0, 3), "01 ");
    EXPECT_EQ(c.Ask("START"), "00 OK");
    EXPECT_EQ(c.Ask("GETPOSITIONS"), "05 10,15");
    EXPECT_EQ(c.Ask("SHOT 50 0"), "00 OK");
    EXPECT_EQ(c.Ask("CANSHOOT"), "55 NO");

    std::vector<int> xs{10};
    std::string canShoot = "55 NO";
    for (int step = 0; step < 100 && canShoot == "55 NO"; ++step) {
        server.MoveBalls();
        int x = 0, y = 0;
        const std::string positions = c.Ask("GETPOSITIONS");
        ASSERT_TRUE(ParsePosition(positions, x, y)) << positions;
        EXPECT_EQ(y, 15);
        xs.push_back(x);
        canShoot = c.Ask("CANSHOOT");
    }
    ASSERT_EQ(canShoot, "06 YES");

    // Speed 5 rolls for about 5 / 0.2 steps; the wall at x 40 turns the ball back.
    EXPECT_NEAR(double(xs.size() - 1), 25.0, 1.0);
    int furthest = 0;
    for (int x : xs)
        furthest = std::max(furthest, x);
    EXPECT_GT(furthest, 30);
    EXPECT_LT(furthest, 40);
    EXPECT_LT(xs.back(), furthest);
    EXPECT_NE(xs[1], xs[0]);

    // At rest: further steps move nothing, and the next shot is taken.
    const std::string rest = c.Ask("GETPOSITIONS");
    server.MoveBalls();
    EXPECT_EQ(c.Ask("GETPOSITIONS"), rest);
    EXPECT_EQ(c.Ask("SHOT 10 0"), "00 OK");
}

} // namespace

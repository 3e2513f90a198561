// Where a ball is drawn between position lists: the slide, a list that
// comes mid-slide, the same list again, and balls that are not slid.
#include "U_Verlauf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

void ExpectAt(const TBallVerlauf& V, std::int64_t Now, std::size_t Ball, double X, double Y) {
    const std::vector<TBallPos> drawn = V.At(Now);
    ASSERT_LT(Ball, drawn.size());
    EXPECT_DOUBLE_EQ(drawn[Ball].X, X) << "at " << Now;
    EXPECT_DOUBLE_EQ(drawn[Ball].Y, Y) << "at " << Now;
}

// Mid-step a pushed ball runs up to DelayShrink ahead of the even pace.
void ExpectNear(const TBallVerlauf& V, double Now, double X) {
    const std::vector<TBallPos> drawn = V.At(Now);
    ASSERT_FALSE(drawn.empty());
    EXPECT_NEAR(drawn[0].X, X, 10 * TBallVerlauf::DelayShrink) << "at " << Now;
}

} // namespace

// A list that comes before the slide ended starts from where the ball is
// drawn, so the picture never jumps back.
TEST(BallVerlauf, ANewListSlidesOnFromWhereTheBallIsDrawn) {
    TBallVerlauf v;
    v.Receive({{100, 100}}, 0);
    ExpectAt(v, 0, 0, 100, 100); // the first list: drawn at once
    v.Receive({{112, 100}}, 1000);
    ExpectAt(v, 1025, 0, 106, 100);
    v.Receive({{124, 100}}, 1025); // early
    ExpectAt(v, 1025, 0, 106, 100);
    ExpectAt(v, 1050, 0, 115, 100);
    ExpectAt(v, 1075, 0, 124, 100);
    ExpectAt(v, 5000, 0, 124, 100);
}

TEST(BallVerlauf, TheSameListAgainDoesNotRestartTheSlide) {
    TBallVerlauf v;
    v.Receive({{0, 0}}, 0);
    v.Receive({{10, 0}}, 100);
    v.Receive({{10, 0}}, 125); // the server has not moved since
    ExpectAt(v, 150, 0, 10, 0);
}

// Rule: a ball farther away than a roll (tee, rejoin), a new ball, and a
// position that is no number are drawn where the list puts them at once.
TEST(BallVerlauf, WhatCannotHaveRolledIsDrawnAtOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TBallVerlauf v;
    v.Receive({{100, 100}, {50, 50}}, 0);
    v.Receive({{100 + TBallVerlauf::MaxSlide + 1, 100}, {50 + TBallVerlauf::MaxSlide - 1, 50}, {7, 7}}, 100);
    ExpectAt(v, 100, 0, 100 + TBallVerlauf::MaxSlide + 1, 100);
    ExpectAt(v, 100, 1, 50, 50); // within a roll: slides
    ExpectAt(v, 100, 2, 7, 7);
    v.Receive({{nan, 1}, {1, 1}, {7, 7}}, 200);
    v.Receive({{3, 3}, {1, 1}, {7, 7}}, 300);
    ExpectAt(v, 300, 0, 3, 3);
    EXPECT_EQ(v.At(300).size(), 3u);
    v.Receive({{3, 3}}, 400); // a player left: the list is shorter
    EXPECT_EQ(v.At(400).size(), 1u);
}

namespace {

// A ball rolling 10 px a step along X, its step S at X = 10 S.
std::vector<TBallPos> Rolled(std::int64_t Step) {
    return {{10.0 * double(Step), 50.0}};
}

} // namespace

// Pushed steps are played out one step after they came: the ball is at step
// s - 1 when s arrives, halfway to it 25 ms later; steps in which nothing
// moved are not pushed, and the ball waits for the next.
TEST(BallVerlauf, PushedStepsArePlayedOutOneStepLate) {
    TBallVerlauf v;
    v.ReceiveStep(10, Rolled(10), 1000);
    ExpectAt(v, 1000, 0, 100, 50); // the first list: drawn at once
    v.ReceiveStep(11, Rolled(11), 1050);
    ExpectAt(v, 1050, 0, 100, 50);
    ExpectNear(v, 1075, 105);
    ExpectAt(v, 1100, 0, 110, 50);
    ExpectAt(v, 1400, 0, 110, 50); // nothing more came: it rests there
    // Steps 12 to 19 moved nothing; 20 starts from where 11 left it.
    v.ReceiveStep(20, {{120, 50}}, 1500);
    ExpectAt(v, 1500, 0, 110, 50);
    ExpectNear(v, 1525, 115);
    ExpectAt(v, 1550, 0, 120, 50);
    v.ReceiveStep(20, {{120, 50}}, 1560); // the same step again (a refresh): no new slide
    ExpectAt(v, 1560, 0, 120, 50);
    v.ReceiveStep(3, {{7, 7}}, 1700); // an earlier step: a new server, drawn at once
    ExpectAt(v, 1700, 0, 7, 7);
}

// Rule: a step that comes late holds the ball where it is drawn; it never
// leaps on afterwards, and the delay shrinks back to one step by itself.
TEST(BallVerlauf, ALateStepHoldsTheBallAndTheDelayShrinksBack) {
    TBallVerlauf v;
    for (std::int64_t s = 0; s <= 4; ++s)
        v.ReceiveStep(s, Rolled(s), 50 * s);
    ExpectAt(v, 250, 0, 40, 50); // step 4 reached
    ExpectAt(v, 270, 0, 40, 50); // step 5 is 20 ms late: held
    v.ReceiveStep(5, Rolled(5), 270);
    ExpectAt(v, 270, 0, 40, 50); // no leap when it comes
    ExpectNear(v, 295, 45);
    for (std::int64_t s = 6; s <= 60; ++s)
        v.ReceiveStep(s, Rolled(s), 50 * s); // on time again
    // 20 ms shrink in a second: one step late again, arriving at step s - 1.
    ExpectAt(v, 3000, 0, 590, 50);
}

// Arrivals that jitter by up to 30 ms, drawn at 60 frames a second: the ball
// moves in every frame, forward, by a third of a step (a little more while a
// grown delay shrinks), never by half a step.
TEST(BallVerlauf, JitteredArrivalsMoveTheBallEvenly) {
    TBallVerlauf v;
    std::uint32_t seed = 7;
    const auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return std::int64_t((seed >> 16) % 31);
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> arrivals; // step, time
    for (std::int64_t s = 0; s < 200; ++s)
        arrivals.push_back({s, 50 * s + jitter()});
    std::sort(arrivals.begin(), arrivals.end(), [](auto A, auto B) { return A.second < B.second; });
    std::size_t next = 0;
    double last = -1.0;
    double smallest = 1e9;
    double largest = 0.0;
    for (double t = 1000.0; t < 9000.0; t += 1000.0 / 60.0) {
        for (; next < arrivals.size() && arrivals[next].second <= t; ++next)
            v.ReceiveStep(arrivals[next].first, Rolled(arrivals[next].first), arrivals[next].second);
        const double x = v.At(t)[0].X;
        if (last >= 0.0) {
            smallest = std::min(smallest, x - last);
            largest = std::max(largest, x - last);
        }
        last = x;
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_LT(largest, 10.0 / 3.0 * 1.1);
}

// Step numbers come from the wire: the extremes are safe (the sanitizer
// build runs this), a number lower than the last starts afresh.
TEST(BallVerlauf, AnyStepNumberIsSafe) {
    constexpr auto low = std::numeric_limits<std::int64_t>::min();
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    TBallVerlauf v;
    for (const std::int64_t step : {high - 1, high, low, low + 1, std::int64_t(0)})
        v.ReceiveStep(step, {{1, 2}, {3, 4}}, 100);
    for (const double now : {-1e300, 0.0, 100.0, 1e300})
        EXPECT_EQ(v.At(now).size(), 2u) << now;
    ExpectAt(v, 100, 1, 3, 4);
}

// After a stall, the steps that come in a burst are played out faster until
// no more than a few wait.
TEST(BallVerlauf, ABurstAfterAStallIsCaughtUp) {
    TBallVerlauf v;
    v.ReceiveStep(0, Rolled(0), 0);
    for (std::int64_t s = 1; s <= 20; ++s)
        v.ReceiveStep(s, Rolled(s), 1000); // a second's steps at once
    for (std::int64_t s = 21; s <= 80; ++s)
        v.ReceiveStep(s, Rolled(s), 50 * s);
    // Two seconds later the ball is at most MaxLead steps behind the last.
    EXPECT_GE(v.At(3000)[0].X, 10.0 * (60 - TBallVerlauf::MaxLead - 1));
}

// Frame times are one period apart whatever the timer's wake-up; a frame
// missed is skipped, not made up.
TEST(FrameTakt, FramesShowEvenTimes) {
    TFrameTakt f(1000.0 / 60.0);
    f.Start(100);
    EXPECT_DOUBLE_EQ(f.Frame(100), 100);
    EXPECT_EQ(f.Wait(100), 17);
    EXPECT_DOUBLE_EQ(f.Frame(117.9), 100 + 1000.0 / 60.0); // woke late: the frame is the one due
    EXPECT_DOUBLE_EQ(f.Frame(134), 100 + 2000.0 / 60.0);
    EXPECT_EQ(f.Wait(134), 16);
    EXPECT_DOUBLE_EQ(f.Frame(400), 400); // stalled: from now on
    EXPECT_DOUBLE_EQ(f.Frame(417), 400 + 1000.0 / 60.0);
}

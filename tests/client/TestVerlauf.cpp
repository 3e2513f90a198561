// Where a ball is drawn between position lists: the slide, a list that
// comes mid-slide, the same list again, and balls that are not slid.
#include "U_Verlauf.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

void ExpectAt(const TBallVerlauf& V, std::int64_t Now, std::size_t Ball, double X, double Y) {
    const std::vector<TBallPos> drawn = V.At(Now);
    ASSERT_LT(Ball, drawn.size());
    EXPECT_DOUBLE_EQ(drawn[Ball].X, X) << "at " << Now;
    EXPECT_DOUBLE_EQ(drawn[Ball].Y, Y) << "at " << Now;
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

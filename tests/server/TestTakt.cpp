// When motion steps are due: late wake-ups catch up, long stalls skip, and
// balls keep real time on a hand clock whatever the wake-ups do.
#include "TestServer.h"
#include "TestWait.h"
#include "U_Takt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TPlanCase {
    const char* Name;
    std::vector<std::int64_t> WakeUps; // ms on the hand clock
    std::vector<int> Steps;            // run at each
    std::uint64_t CaughtUp;
    std::uint64_t Skipped;
};

class TPlanTest : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(TPlanTest, StepsAtEachWakeUp) {
    const TPlanCase& c = GetParam();
    TSchrittplan plan;
    std::vector<int> steps;
    for (const std::int64_t at : c.WakeUps)
        steps.push_back(plan.Due(at));
    EXPECT_EQ(steps, c.Steps);
    EXPECT_EQ(plan.CaughtUp(), c.CaughtUp);
    EXPECT_EQ(plan.Skipped(), c.Skipped);
}

INSTANTIATE_TEST_SUITE_P(
    WakeUps, TPlanTest,
    ::testing::Values(TPlanCase{"OnTime", {0, 50, 100, 150}, {1, 1, 1, 1}, 0, 0},
                      // Jitter either way keeps one step a wake-up.
                      TPlanCase{"Jitter", {0, 41, 109, 148, 203}, {1, 1, 1, 1, 1}, 0, 0},
                      // Too early for its step: nothing now, the next wake-up is on time.
                      TPlanCase{"TooEarly", {0, 20, 50}, {1, 0, 1}, 0, 0},
                      // 120 ms late: the two missed steps at once.
                      TPlanCase{"LateCatchesUp", {0, 50, 220, 250}, {1, 1, 3, 1}, 1, 0},
                      // A stall of a second: four at once, the other 16 skipped, then on time again.
                      TPlanCase{"StallSkips", {0, 1000, 1050}, {1, 4, 1}, 1, 16}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Overload: wake-ups every 110 ms (about nine a second, as 32 tables on one
// core gave) still run 20 steps a second; every second one catches up.
TEST(PlanTest, KeepsRealTimeUnderOverload) {
    TSchrittplan plan;
    std::int64_t steps = 0;
    for (std::int64_t at = 0; at <= 60000; at += 110)
        steps += plan.Due(at);
    const double perSecond = double(steps) / 60.0;
    EXPECT_NEAR(perSecond, 20.0, 20.0 * 0.05);
    EXPECT_EQ(plan.Skipped(), 0u);
    EXPECT_GT(plan.CaughtUp(), 400u);
}

// The tick on the server: the timer only wakes it, the server's hand clock
// says what is due. Steps count whole rounds of the five slices; a late
// wake-up runs the slices it missed, a stall skips beyond four steps' worth,
// and one summary line tells both once the report is due.
TEST(Takt, RunsMissedSlicesOnTheServersClockAndTellsTheSummary) {
    TServerFixture f(false);
    TTakt takt;
    const auto stepsAfter = [&](std::int64_t Ms) {
        f.Now += Ms;
        // The timer fires every 10 ms of real time; wait for a wake-up that saw the clock.
        const std::uint64_t before = takt.Steps();
        WaitUntil([&] { return takt.Steps() != before; }, 2000);
        return takt.Steps();
    };
    takt.Start(*f.Server);
    EXPECT_EQ(stepsAfter(0), 1u); // the first wake-up: slice 0, a step begins
    // 120 ms later: slices 1 to 12 at once, steps begin at 5 and 10.
    EXPECT_EQ(stepsAfter(120), 3u);
    // A second's stall: 20 slices (four steps) run, the other 80 are skipped.
    EXPECT_EQ(stepsAfter(1000), 7u);
    EXPECT_EQ(takt.Plan().CaughtUp(), 2u);
    EXPECT_EQ(takt.Plan().Skipped(), 80u);
    EXPECT_FALSE(f.Log.Contains("Bewegung kam nicht nach: 2-mal verpasste Schritte nachgeholt, 16 Schritte "
                                "ausgelassen (in 10 s)"));
    // Ten seconds on: the report is due, and this wake-up's own stall is in it.
    stepsAfter(10000);
    EXPECT_TRUE(f.Log.Contains("Bewegung kam nicht nach: 3-mal verpasste Schritte nachgeholt, 212 Schritte "
                               "ausgelassen (in 10 s)"));
    // Skips of part of a step add up over the reports: 83 + 980 slices are
    // 212 steps and 3 slices, which with 982 more make 197 steps.
    stepsAfter(1030);
    stepsAfter(10000);
    EXPECT_TRUE(f.Log.Contains("Bewegung kam nicht nach: 2-mal verpasste Schritte nachgeholt, 212 Schritte "
                               "ausgelassen (in 10 s)"));
    stepsAfter(10020);
    EXPECT_EQ(takt.Plan().Skipped(), 3105u);
    EXPECT_TRUE(f.Log.Contains("Bewegung kam nicht nach: 1-mal verpasste Schritte nachgeholt, 197 Schritte "
                               "ausgelassen (in 10 s)"));
    takt.Stop();
}

} // namespace

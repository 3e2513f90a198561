// The generator's --tables against the real server: players spread over the
// tables, each table's steps timed by its first subscriber.
#include "TestServer.h"
#include "TestWait.h"
#include "U_Lastlauf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

TEST(PuttlastTables, PlayersSpreadOverTablesAndEachTablesStepsTimed) {
    TServerFixture f(TServerFixture::Running());
    TLoadOptions options;
    options.Mode = TLoadOptions::TMode::Subscribe;
    options.Connections = 7;
    options.Tables = 3;
    options.Duration = 1.0;
    options.Seed = 7;
    options.SetupSeconds = 10.0;
    options.Port = f.Port();
    auto run = std::async(std::launch::async, [options] { return RunLoad(options); });
    ASSERT_TRUE(
        WaitUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    const TLoadResult r = run.get();
    for (const auto& c : r.Complaints)
        ADD_FAILURE() << c;
    EXPECT_FALSE(r.Failed());
    ASSERT_EQ(r.StepIntervals.size(), 3u);
    for (const TLatencies& t : r.StepIntervals)
        EXPECT_GT(t.Count(), 0);
    // 7 players over 3 tables: 3 at the default one, 2 at each of the others.
    EXPECT_EQ(f.Log.Requests("NEWTABLE Last2"), 1); // the other one is refused, and refusals are summarised
    EXPECT_EQ(f.Log.Requests("[Last2] JOIN Last2"), 1);
    EXPECT_EQ(f.Log.Requests("JOIN Last4"), 1);
    EXPECT_TRUE(f.Log.Contains("[Last2] Tisch angelegt (test.bmp)"));
    EXPECT_TRUE(f.Log.Contains("[Last3] Tisch angelegt (test.bmp)"));
}

// The steps each table made in the window, from the step numbers of the
// lines its first subscriber was pushed: position lines, or with PUSHSHOTS
// (no position lines) the rest lines; the distance only from positions.
TEST(PuttlastTables, EachTablesStepsCountedFromThePushedLines) {
    for (const bool rollBalls : {false, true}) {
        SCOPED_TRACE(rollBalls ? "PUSHSHOTS" : "positions");
        TServerFixture f(TServerFixture::Running());
        TLoadOptions options;
        options.Mode = TLoadOptions::TMode::Subscribe;
        options.RollBalls = rollBalls;
        options.Connections = 40; // enough balls that some come to rest in the window
        options.Tables = 2;
        options.Duration = 2.0;
        options.Seed = 3;
        options.SetupSeconds = 10.0;
        options.Port = f.Port();
        auto run = std::async(std::launch::async, [options] { return RunLoad(options); });
        ASSERT_TRUE(WaitUntil(
            [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        const TLoadResult r = run.get();
        for (const auto& c : r.Complaints)
            ADD_FAILURE() << c;
        EXPECT_GT(r.WindowWall, 0.0);
        ASSERT_EQ(r.StepCounts.size(), 2u);
        for (const TLoadResult::TStepCount& t : r.StepCounts) {
            // A window of 2 s holds some steps whatever the machine's load; how many is no test's business.
            EXPECT_GT(t.Steps, 0);
            EXPECT_GT(t.Ns, 0);
            EXPECT_EQ(t.Pixels > 0.0, !rollBalls);
            EXPECT_EQ(t.RollingNs > 0, !rollBalls);
        }
    }
}

TEST(PuttlastTables, OnlyTheSubscribeModeSpreadsOverTables) {
    std::string error;
    EXPECT_TRUE(ParseOptions({"--mode", "subscribe", "--tables", "20"}, error)) << error;
    EXPECT_FALSE(ParseOptions({"--tables", "2"}, error));
    EXPECT_EQ(error, "--tables und --table gelten nur mit --mode subscribe");
    EXPECT_FALSE(ParseOptions({"--mode", "subscribe", "--tables", "2", "--table", "x"}, error));
    EXPECT_FALSE(ParseOptions({"--mode", "subscribe", "--tables", "0"}, error));
}

} // namespace

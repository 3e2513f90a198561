// Every round ends: the stroke limit and the shot clock lift a player who
// does not hole out, over in-process connections with the clock moved by hand.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr std::int64_t Second = 1000;

TServerFixture::TOptions Options(std::int64_t MaxStrokes, std::int64_t ShotClock,
                                 QImage Course = HoleCourse()) {
    TServerFixture::TOptions o;
    o.Listen = false;
    o.Course = std::move(Course);
    o.Rules = {MaxStrokes, ShotClock};
    return o;
}

std::string At(const TPuttzentrale& Server, int Slot) {
    const TPlayer& p = Server.Player(Slot);
    return std::to_string(int(std::trunc(p.Pos.X))) + "," + std::to_string(int(std::trunc(p.Pos.Y)));
}

// A stroke of speed 1 that comes to rest 3 pixels on, far from the hole of
// HoleCourse; Back sends it the other way, so that any number stays clear.
void ShortStroke(TServerFixture& F, TLine& Player, bool Back = false) {
    ASSERT_EQ(Player.Ask(Back ? "SHOT -10 0" : "SHOT 10 0"), "00 OK");
    F.MoveUntilRest();
}

// "SHOT 40 0" from the tee drops into the hole.
void HoleOut(TServerFixture& F, TLine& Player) {
    ASSERT_EQ(Player.Ask("SHOT 40 0"), "00 OK");
    F.MoveUntilRest();
    ASSERT_EQ(Player.Ask("ISFINISHED"), "06 YES");
}

// What a lifted player sees: finished, no more shots, the ball where it lay.
void ExpectLifted(TLine& Player, const std::string& Shots, const std::string& Positions) {
    Play(Player, {{"ISFINISHED", "06 YES"},
                  {"CANSHOOT", "55 NO"},
                  {"SHOT 40 0", "53 BALL-IN-ACTION"},
                  {"GETSHOTS", Shots},
                  {"GETPOSITIONS", Positions}});
}

struct TLimitCase {
    const char* Name;
    std::int64_t MaxStrokes;
    int Short;         // short strokes played
    bool HoleOutAfter; // then one into the hole
    QImage Course;
    const char* Finished; // ISFINISHED at the end
    const char* Shots;    // GETSHOTS at the end
    const char* Started;  // ISSTARTED at the end: a lone player's lift ends the round
    bool Lifted;
};

TEST(StrokeLimit, LiftsWhenTheLastStrokeRestsOutsideTheHole) {
    const TLimitCase cases[] = {
        {"limit reached", 2, 2, false, HoleCourse(), "06 YES", "07 3", "55 NO", true},
        {"one below", 3, 2, false, HoleCourse(), "55 NO", "07 2", "06 YES", false},
        {"holed with the last stroke", 2, 1, true, HoleCourse(), "06 YES", "07 2", "55 NO", false},
        {"no limit", 0, 12, false, HoleCourse(), "55 NO", "07 12", "06 YES", false},
        // Without a hole nobody finishes by playing, so nobody is lifted.
        {"course without a hole", 1, 3, false, SmallCourse(), "06 YES", "07 3", "06 YES", false},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerFixture f(Options(c.MaxStrokes, 0, c.Course));
        TLine a(*f.Server, 1000);
        Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
        for (int i = 0; i < c.Short; ++i)
            ShortStroke(f, a, i % 2 == 1);
        if (c.HoleOutAfter)
            HoleOut(f, a);
        Play(a, {{"ISFINISHED", c.Finished}, {"GETSHOTS", c.Shots}, {"ISSTARTED", c.Started}});
        EXPECT_EQ(f.Server->Player(1).Lifted, c.Lifted);
        EXPECT_EQ(f.Log.Contains("Anna ist aufgenommen nach 2 Schl\u00e4gen (Schlaglimit), gewertet mit 3"),
                  c.Lifted);
        if (c.Lifted) {
            ExpectLifted(a, "07 3", "05 " + At(*f.Server, 1));
            EXPECT_TRUE(f.Log.Contains("Runde vorbei: alle sind eingelocht oder aufgenommen"));
        }
    }
}

// A subscriber sees the lifted player finished, as holed players are: "H".
TEST(StrokeLimit, SubscribersSeeTheLiftedBallFinished) {
    TServerFixture f(Options(1, 0));
    TLine a(*f.Server, 1000), z(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    z.Ask("SUBSCRIBE Zoe");
    ASSERT_EQ(a.Ask("SHOT 10 0"), "00 OK");
    std::string pushed;
    for (int i = 0; i < 20; ++i) {
        f.Server->MoveBalls();
        pushed += z.Pushed() + "|";
    }
    EXPECT_NE(pushed.find("33 2|34 H|35 OVER"), std::string::npos) << pushed;
}

// Bert's last stroke still rolls when his connection drops: it rests where it
// was, outside the hole, so he is kept lifted and holds nothing open.
TEST(StrokeLimit, LiftsAKeptPlayerWhoseLastStrokeWasRolling) {
    TServerFixture f(Options(1, 0));
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}, {"SHOT 0 30", "00 OK"}});
    f.Server->MoveBalls();
    b.Drop();
    ASSERT_EQ(f.Server->Kept().size(), 1u);
    EXPECT_TRUE(f.Server->Kept()[0].Lifted);
    HoleOut(f, a);
    Play(a, {{"ISSTARTED", "55 NO"}, {"GETSHOTS", "07 1"}});
    TLine again(*f.Server, 2000);
    Play(again, {{"JOIN Bert", "01 clYellow test.bmp"},
                 {"ISFINISHED", "06 YES"},
                 {"CANSHOOT", "55 NO"},
                 {"GETSHOTS", "07 1 2"}});
}

TEST(ShotClock, LiftsTheLonePlayerAtRestAfterItsTime) {
    struct TCase {
        const char* Name;
        std::int64_t MaxStrokes;
        int Short;
        const char* Shots; // written for the lift
    };
    for (const TCase& c : {TCase{"with a limit", 10, 3, "07 11"}, TCase{"without a limit", 0, 3, "07 4"}}) {
        SCOPED_TRACE(c.Name);
        TServerFixture f(Options(c.MaxStrokes, 60));
        TLine a(*f.Server, 1000);
        Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
        for (int i = 0; i < c.Short; ++i)
            ShortStroke(f, a, i % 2 == 1);
        // The clock started at the last rest.
        f.Now += 60 * Second - 1;
        Play(a, {{"CANSHOOT", "06 YES"}, {"ISSTARTED", "06 YES"}});
        f.Now += 1;
        ExpectLifted(a, c.Shots, "05 " + At(*f.Server, 1));
        Play(a, {{"ISSTARTED", "55 NO"}});
        EXPECT_TRUE(
            f.Log.Contains("Anna ist aufgenommen nach 3 Schl\u00e4gen (60 s ohne Schlag), gewertet mit " +
                           std::string(c.Shots).substr(3)));
    }
}

// While two are out no clock runs; once one holes out it runs for the other.
TEST(ShotClock, RunsOnlyWhileOnePlayerIsOut) {
    TServerFixture f(Options(10, 60));
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    f.Now += 3600 * Second;
    f.Server->MoveBalls();
    Play(a, {{"CANSHOOT", "06 YES"}});
    Play(b, {{"CANSHOOT", "06 YES"}});
    HoleOut(f, a);
    f.Now += 59 * Second;
    f.Server->MoveBalls();
    Play(b, {{"CANSHOOT", "06 YES"}});
    f.Now += Second;
    f.Server->MoveBalls();
    ExpectLifted(b, "07 1 11", "05 " + At(*f.Server, 1) + " 12,7");
    Play(a, {{"ISSTARTED", "55 NO"}});
    // START clears the lift.
    Play(a, {{"START", "00 OK"}});
    Play(b, {{"ISFINISHED", "55 NO"}, {"CANSHOOT", "06 YES"}, {"GETSHOTS", "07 0 0"}});
}

// A shot stops the clock; it starts afresh at the next rest.
TEST(ShotClock, AShotStopsItAndTheNextRestStartsItAfresh) {
    TServerFixture f(Options(10, 60));
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    f.Now += 59 * Second;
    ASSERT_EQ(a.Ask("SHOT 10 0"), "00 OK");
    f.Now += 10 * Second; // rolling: no clock, however long a step takes
    f.MoveUntilRest();
    f.Now += 59 * Second;
    Play(a, {{"CANSHOOT", "06 YES"}});
    f.Now += Second;
    Play(a, {{"CANSHOOT", "55 NO"}, {"GETSHOTS", "07 11"}});
}

// A dropped player no longer holds the round open beyond the clock: kept for
// 120 s, lifted after 60, and back lifted.
TEST(ShotClock, LiftsAKeptPlayer) {
    TServerFixture f(Options(10, 60));
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    HoleOut(f, a);
    f.Now += 30 * Second;
    b.Drop(); // the clock runs on: he is still the one out, at rest
    f.Now += 30 * Second - 1;
    Play(a, {{"ISSTARTED", "06 YES"}});
    f.Now += 1;
    Play(a, {{"ISSTARTED", "55 NO"}});
    ASSERT_EQ(f.Server->Kept().size(), 1u);
    EXPECT_TRUE(f.Server->Kept()[0].Lifted);
    EXPECT_TRUE(
        f.Log.Contains("Bert ist aufgenommen nach 0 Schl\u00e4gen (60 s ohne Schlag), gewertet mit 11"));
    TLine again(*f.Server, 2000);
    Play(again, {{"JOIN Bert", "01 clYellow test.bmp"},
                 {"ISFINISHED", "06 YES"},
                 {"CANSHOOT", "55 NO"},
                 {"GETSHOTS", "07 1 11"},
                 {"GETPOSITIONS", "05 " + At(*f.Server, 1) + " 12,7"}});
}

// Off, or on a course without a hole, the clock never lifts anybody.
TEST(ShotClock, NeverRunsWhenOffOrWithoutAHole) {
    for (const auto& [clock, course] :
         {std::pair{std::int64_t(0), HoleCourse()}, std::pair{std::int64_t(60), SmallCourse()}}) {
        TServerFixture f(Options(10, clock, course));
        TLine a(*f.Server, 1000);
        Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
        f.Now += 3600 * Second;
        f.Server->MoveBalls();
        Play(a, {{"CANSHOOT", "06 YES"}, {"ISSTARTED", "06 YES"}, {"GETSHOTS", "07 0"}});
        EXPECT_EQ(f.Server->ShotClockDue(), TShotClock::Never);
    }
}

} // namespace

// The rules of the player table over in-process connections, with the
// server's clock moved by hand: late joins, renames, rejoining, the empty
// game, unique names, holes and rounds.
#include "TestNet.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t Grace = 120 * 1000; // the default, in ms

std::string Positions(const TPuttzentrale& Server, int Slot) {
    const TPlayer& p = Server.Player(Slot);
    return std::to_string(int(std::trunc(p.Pos.X))) + "," + std::to_string(int(std::trunc(p.Pos.Y)));
}

TEST(Rules, LateJoinPlaysAtOnceFromTheTee) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}, {"SHOT 100 0", "00 OK"}});
    f.Server->MoveBalls();
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"},
             {"ISSTARTED", "06 YES"},
             {"CANSHOOT", "06 YES"},
             {"GETSHOTS", "07 1 0"},
             {"START", "52 GAME STARTED"},
             {"SHOT 30 0", "00 OK"}});
    f.Server->MoveBalls();
    EXPECT_EQ(Positions(*f.Server, 2), "15,7"); // one step from the tee at (12, 7)
}

TEST(Rules, RenameDuringTheGameKeepsBallAndStrokes) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}, {"SHOT 50 0", "00 OK"}});
    f.MoveUntilRest();
    const std::string at = "05 " + Positions(*f.Server, 1);
    Play(a, {{"JOIN Anja", "01 clBlue test.bmp"},
             {"GETPLAYERS", "04 Anja"},
             {"GETSHOTS", "07 1"},
             {"GETPOSITIONS", at},
             {"CANSHOOT", "06 YES"}});
}

TEST(Rules, NicknamesAreUniqueByteForByte) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Anna", "51 NICKNAME TAKEN"},
             {"GETPLAYERS", "04 Anna"},
             {"JOIN anna", "01 clYellow test.bmp"}, // another byte, another name
             {"JOIN Anna", "51 NICKNAME TAKEN"},    // nor by renaming
             {"GETPLAYERS", "04 Anna anna"},
             {"JOIN J\xf6rg", "01 clYellow test.bmp"}});
    Play(a, {{"JOIN J\xd6rg", "01 clBlue test.bmp"},
             {"JOIN J\xd6rg", "01 clBlue test.bmp"}, // its own name again
             {"GETPLAYERS", "04 J\xd6rg J\xf6rg"}});
    a.Drop(); // before the start nothing is kept: the name is free at once
    TLine c(*f.Server, 1002);
    Play(c, {{"JOIN J\xd6rg", "01 clBlue test.bmp"}});
}

// Drops Anna, who has shot once and lies at rest at Pos, while Bert plays on.
struct TDropped {
    TServerFixture F{false};
    TLine A{*F.Server, 1000}, B{*F.Server, 1001};
    std::string Pos;
    TDropped() {
        Play(A, {{"JOIN Anna", "01 clBlue test.bmp"}});
        Play(B, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
        Play(A, {{"SHOT 60 20", "00 OK"}});
        F.MoveUntilRest();
        Pos = Positions(*F.Server, 1);
        A.Drop();
    }
};

TEST(Rules, RejoinWithinTheGracePeriodFindsBallAndStrokes) {
    TDropped d;
    Play(d.B, {{"GETPLAYERS", "04 Bert"}, {"GETSHOTS", "07 0"}}); // kept players are in no list
    d.F.Now += Grace - 1;
    TLine again(*d.F.Server, 2000);                   // another connection: the name is the identity
    Play(again, {{"JOIN Anna", "01 clBlue test.bmp"}, // the old slot, still free
                 {"GETPLAYERS", "04 Anna Bert"},
                 {"GETSHOTS", "07 1 0"},
                 {"GETPOSITIONS", "05 " + d.Pos + " 12,7"},
                 {"CANSHOOT", "06 YES"}});
    EXPECT_TRUE(d.F.Server->Kept().empty());
}

TEST(Rules, RejoinAfterTheGracePeriodStartsAfresh) {
    TDropped d;
    d.F.Now += Grace;
    TLine again(*d.F.Server, 2000);
    Play(again, {{"JOIN Anna", "01 clBlue test.bmp"},
                 {"GETSHOTS", "07 0 0"},
                 {"GETPOSITIONS", "05 12,7 12,7"},
                 {"CANSHOOT", "06 YES"}}); // the game still runs: a late join
}

TEST(Rules, KeptNameTakesTheNextFreeSlotAndRefusesARename) {
    TDropped d;
    TLine c(*d.F.Server, 1002), e(*d.F.Server, 1003);
    Play(c, {{"JOIN Cleo", "01 clBlue test.bmp"},  // Anna's slot is free, Cleo takes it
             {"JOIN Anna", "51 NICKNAME TAKEN"}}); // Cleo is someone already
    Play(
        e,
        {{"JOIN Anna", "01 clLime test.bmp"}, {"GETPLAYERS", "04 Cleo Bert Anna"}, {"GETSHOTS", "07 0 0 1"}});
}

TEST(Rules, BallRollingWhenItsPlayerLeftRestsWhereItWas) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}, {"SHOT 100 0", "00 OK"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}});
    f.Server->MoveBalls();
    f.Server->MoveBalls();
    const TBallPos left = f.Server->Player(1).Pos;
    a.Drop();
    for (int i = 0; i < 50; ++i)
        f.Server->MoveBalls();
    TLine again(*f.Server, 2000);
    Play(again, {{"JOIN Anna", "01 clBlue test.bmp"}, {"CANSHOOT", "06 YES"}, {"GETSHOTS", "07 1 0"}});
    f.Server->MoveBalls();
    EXPECT_EQ(f.Server->Player(1).Pos.X, left.X);
    EXPECT_EQ(f.Server->Player(1).Pos.Y, left.Y);
    EXPECT_EQ(f.Server->Player(1).Speed, 0.0);
}

struct TEmptyCase {
    const char* Name;
    std::int64_t GraceSeconds;
    std::int64_t Wait;    // ms after the last player left
    const char* Started;  // ISSTARTED then
    const char* Shots;    // GETSHOTS after Anna joins again
    const char* CanShoot; // CANSHOOT then
    const char* Left;     // the log line of the leave
};

// An empty table ends the game after the grace period, at once with 0; the
// next players meet in the waiting room.
TEST(Rules, EmptyTableEndsTheGame) {
    const TEmptyCase cases[] = {
        {"within the period", 120, Grace - 1, "06 YES", "07 1", "06 YES",
         "Anna ist gegangen; Kugel und Schl\u00e4ge bleiben 120 s f\u00fcr die R\u00fcckkehr"},
        {"period over", 120, Grace, "55 NO", "07 0", "55 NO",
         "Anna ist gegangen; Kugel und Schl\u00e4ge bleiben 120 s f\u00fcr die R\u00fcckkehr"},
        {"grace 0", 0, 0, "55 NO", "07 0", "55 NO", "Anna ist gegangen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerFixture f(false, c.GraceSeconds);
        {
            TLine a(*f.Server, 1000);
            Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}, {"SHOT 50 0", "00 OK"}});
            f.MoveUntilRest();
            a.Drop();
        }
        f.Now += c.Wait;
        TLine stranger(*f.Server, 1001), again(*f.Server, 1002);
        Play(stranger, {{"ISSTARTED", c.Started}});
        Play(again, {{"JOIN Anna", "01 clBlue test.bmp"}, {"GETSHOTS", c.Shots}, {"CANSHOOT", c.CanShoot}});
        EXPECT_EQ(f.Server->Started(), std::string(c.Started) == "06 YES");
        EXPECT_TRUE(f.Log.Contains(c.Left));
        EXPECT_EQ(f.Log.Contains("Spiel beendet: niemand mehr am Tisch"), std::string(c.Started) == "55 NO");
    }
}

TEST(Rules, RejoinBeforeTheEndKeepsTheGameGoing) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    a.Drop();
    f.Now += Grace / 2;
    TLine again(*f.Server, 1001);
    Play(again, {{"JOIN Anna", "01 clBlue test.bmp"}});
    f.Now += 10 * Grace;
    Play(again, {{"ISSTARTED", "06 YES"}, {"CANSHOOT", "06 YES"}});
}

TEST(Rules, GraceZeroKeepsNobody) {
    TServerFixture f(false, 0);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}, {"SHOT 50 0", "00 OK"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}});
    f.MoveUntilRest();
    a.Drop();
    EXPECT_TRUE(f.Server->Kept().empty());
    TLine again(*f.Server, 1002);
    Play(again,
         {{"JOIN Anna", "01 clBlue test.bmp"}, {"GETSHOTS", "07 0 0"}, {"GETPOSITIONS", "05 12,7 12,7"}});
}

// ---- Holes and rounds ----------------------------------------------------------

// "SHOT 40 0" from the tee drops into the hole of HoleCourse.
void HoleOut(TServerFixture& F, TLine& Player) {
    ASSERT_EQ(Player.Ask("SHOT 40 0"), "00 OK");
    F.MoveUntilRest();
    ASSERT_EQ(Player.Ask("ISFINISHED"), "06 YES");
}

TEST(Rounds, HoledOutPlayerWhoLeavesComesBackHoledOut) {
    TServerFixture f(false, 120, HoleCourse());
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    HoleOut(f, a);
    const std::string hole = Positions(*f.Server, 1);
    a.Drop();
    TLine again(*f.Server, 2000);
    Play(again, {{"ISFINISHED", "55 NO"}, // no slot yet
                 {"JOIN Anna", "01 clBlue test.bmp"},
                 {"ISFINISHED", "06 YES"},
                 {"CANSHOOT", "55 NO"},
                 {"SHOT 40 0", "53 BALL-IN-ACTION"},
                 {"GETPOSITIONS", "05 " + hole + " 12,7"},
                 {"ISSTARTED", "06 YES"}}); // Bert still plays
}

TEST(Rounds, LeaverStillOnTheCourseHoldsTheRoundOpenForTheGracePeriod) {
    for (const std::int64_t grace : {120, 0}) {
        SCOPED_TRACE(grace);
        TServerFixture f(false, grace, HoleCourse());
        TLine a(*f.Server, 1000), b(*f.Server, 1001);
        Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
        Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
        HoleOut(f, a);
        b.Drop();
        Play(a, {{"ISSTARTED", grace ? "06 YES" : "55 NO"}});
        f.Now += grace * 1000;
        Play(a, {{"ISSTARTED", "55 NO"}, {"GETSHOTS", "07 1"}});
    }
}

TEST(Rounds, LateJoinerPlaysTheRoundOut) {
    TServerFixture f(false, 120, HoleCourse());
    TLine a(*f.Server, 1000), b(*f.Server, 1001), c(*f.Server, 1002);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    HoleOut(f, a);
    Play(c, {{"JOIN Cleo", "01 clLime test.bmp"}, {"ISSTARTED", "06 YES"}, {"CANSHOOT", "06 YES"}});
    HoleOut(f, b);
    Play(c, {{"ISSTARTED", "06 YES"}}); // others have finished, Cleo has not
    EXPECT_FALSE(f.Log.Contains("Runde vorbei: alle sind eingelocht"));
    HoleOut(f, c);
    Play(c, {{"ISSTARTED", "55 NO"}, {"GETSHOTS", "07 1 1 1"}});
    EXPECT_TRUE(f.Log.Contains("Runde vorbei: alle sind eingelocht"));
}

// Who left after holing out sees the result again by rejoining; after the
// next START they join that round afresh instead of coming back holed out.
TEST(Rounds, StartForgetsKeptPlayers) {
    TServerFixture f(false, 120, HoleCourse());
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    HoleOut(f, a);
    HoleOut(f, b);
    a.Drop();
    TLine seeAgain(*f.Server, 2000);
    Play(seeAgain, {{"JOIN Anna", "01 clBlue test.bmp"}, {"ISFINISHED", "06 YES"}, {"ISSTARTED", "55 NO"}});
    seeAgain.Drop();
    Play(b, {{"START", "00 OK"}});
    TLine next(*f.Server, 2001);
    Play(next, {{"JOIN Anna", "01 clBlue test.bmp"},
                {"ISFINISHED", "55 NO"},
                {"CANSHOOT", "06 YES"},
                {"GETSHOTS", "07 0 0"},
                {"GETPOSITIONS", "05 12,7 12,7"}});
}

// A whole round and the next one's start, as two clients see it.
TEST(Rounds, WholeRoundOverLoopback) {
    TServerFixture f(true, 120, HoleCourse());
    TTestConnection a(f.Port()), b(f.Port()), stranger(f.Port());
    auto ask = [](TTestConnection& C, const std::vector<TExchange>& Script) {
        for (const auto& [request, reply] : Script)
            EXPECT_EQ(C.Ask(request), reply) << "request: " << request;
    };
    ask(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"ISFINISHED", "55 NO"}});
    ask(b, {{"JOIN Bert", "01 clYellow test.bmp"}, {"START", "00 OK"}});
    ask(stranger, {{"ISFINISHED", "55 NO"}}); // no slot on a course with a hole

    ask(a, {{"SHOT 40 0", "00 OK"}, {"ISFINISHED", "55 NO"}}); // still rolling
    f.MoveUntilRest();
    ask(a, {{"ISFINISHED", "06 YES"},
            {"CANSHOOT", "55 NO"},
            {"SHOT 10 0", "53 BALL-IN-ACTION"},
            {"ISSTARTED", "06 YES"}, // Bert is still out
            {"GETPOSITIONS", "05 " + Positions(*f.Server, 1) + " 12,7"}});
    ask(b, {{"ISFINISHED", "55 NO"}, {"CANSHOOT", "06 YES"}, {"SHOT 20 0", "00 OK"}});
    f.MoveUntilRest(); // short of the hole
    ask(b, {{"CANSHOOT", "06 YES"}, {"SHOT 25 0", "00 OK"}});
    f.MoveUntilRest();
    const std::string holed = b.Ask("GETPOSITIONS");

    // Everyone is in: the round is over, the result stays for every client.
    ask(b, {{"ISFINISHED", "06 YES"}, {"ISSTARTED", "55 NO"}, {"GETSHOTS", "07 1 2"}, {"CANSHOOT", "55 NO"}});
    ask(a, {{"ISSTARTED", "55 NO"}, {"GETPOSITIONS", holed}});
    // A newcomer waits as in a waiting room; the round stays over.
    ask(stranger, {{"JOIN Cleo", "01 clLime test.bmp"},
                   {"CANSHOOT", "55 NO"},
                   {"ISSTARTED", "55 NO"},
                   {"GETPOSITIONS", holed + " 12,7"}});

    ask(a, {{"START", "00 OK"},
            {"ISSTARTED", "06 YES"},
            {"GETPOSITIONS", "05 12,7 12,7 12,7"},
            {"GETSHOTS", "07 0 0 0"},
            {"ISFINISHED", "55 NO"},
            {"CANSHOOT", "06 YES"},
            {"START", "52 GAME STARTED"}});
    ask(b, {{"CANSHOOT", "06 YES"}, {"ISFINISHED", "55 NO"}});
    ask(stranger, {{"CANSHOOT", "06 YES"}});
}

} // namespace

// The pushed table over in-process connections: what a subscriber is sent
// and when, spectators and their limits, chat.
#include "TestServer.h"
#include "U_Zahlen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Anna plays; Zoe watches.
struct TTable {
    TServerFixture F{false};
    TLine A{*F.Server, 1000};
    TLine Z{*F.Server, 1001};
    TTable() {
        Play(A, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
        F.Server->MoveBalls();
    }
    std::string Step() {
        F.Server->MoveBalls();
        return Z.Pushed();
    }
};

// The reply first, then the whole table as the last step pushed it; after
// that a step sends what changed, and nothing when nothing did.
TEST(Push, SubscriptionThenOnlyWhatChanged) {
    TTable t;
    EXPECT_EQ(t.Z.Ask("SUBSCRIBE Zoe"), "13 1|31 Anna|32 clBlue|33 0|34 S|35 PLAYING|38 0|30 1 12.00,7.00");
    EXPECT_EQ(t.Step(), "38 1"); // Zoe herself, now counted
    EXPECT_EQ(t.Step(), "");
    EXPECT_EQ(t.A.Ask("SHOT 30 0"), "00 OK");
    EXPECT_EQ(t.Step(), "33 1|34 R|30 4 15.00,7.00");
    EXPECT_EQ(t.Step(), "30 5 17.80,7.00");
    std::string rest;
    for (int i = 0; i < 100; ++i)
        rest += t.Step();
    EXPECT_EQ(rest.substr(0, 5), "30 6 ");
    // The step that stops the ball tells its state before its place.
    EXPECT_NE(rest.find("34 S|30 "), std::string::npos) << rest;
    EXPECT_EQ(t.Step(), "");
    // A shot too weak to roll changes nothing but is answered by the ball states.
    EXPECT_EQ(t.A.Ask("SHOT 1 0"), "00 OK");
    EXPECT_EQ(t.Step(), "34 S");
    EXPECT_EQ(t.Step(), "");
}

// Rule: the step's position line is built once, whatever the number of subscribers.
TEST(Push, OneBuildPerStepForAllSubscribers) {
    TTable t;
    TLine b(*t.F.Server, 1002), c(*t.F.Server, 1003);
    t.Z.Ask("SUBSCRIBE");
    b.Ask("SUBSCRIBE");
    c.Ask("SUBSCRIBE");
    t.A.Ask("SUBSCRIBE");
    t.A.Ask("SHOT 50 0");
    const std::uint64_t before = t.F.Server->Abo().PositionBuilds();
    std::string zoe;
    for (int i = 0; i < 10; ++i)
        zoe += t.Step() + "|";
    EXPECT_EQ(t.F.Server->Abo().PositionBuilds() - before, 10u);
    EXPECT_EQ(b.Pushed() + "|", zoe);
    EXPECT_EQ(c.Pushed() + "|", zoe);
}

// Rule: steps nobody is subscribed to build no lines; the first subscriber
// then gets the table as it is, and the next step only what changed since.
TEST(Push, StepsWithoutSubscribersBuildNothing) {
    TTable t;
    EXPECT_EQ(t.A.Ask("SHOT 30 0"), "00 OK");
    const std::uint64_t before = t.F.Server->Abo().PositionBuilds();
    for (int i = 0; i < 3; ++i)
        t.F.Server->MoveBalls();
    EXPECT_EQ(t.F.Server->Abo().PositionBuilds(), before);
    std::string at = "30 4 ";
    Protokoll::AppendCents(at, t.F.Server->Player(1).Pos.X);
    at += ',';
    Protokoll::AppendCents(at, t.F.Server->Player(1).Pos.Y);
    EXPECT_EQ(t.Z.Ask("SUBSCRIBE Zoe"), "13 4|31 Anna|32 clBlue|33 1|34 R|35 PLAYING|38 0|" + at);
    EXPECT_EQ(t.Step().substr(0, 10), "38 1|30 5 ");
}

// Spectators hold no slot and cannot shoot, count on their own line, and
// may join later without subscribing again.
TEST(Push, SpectatorWatchesThenJoins) {
    TTable t;
    t.Z.Ask("SUBSCRIBE Zoe");
    t.Step();
    Play(t.Z, {{"GETPLAYERS", "04 Anna"},
               {"SHOT 50 0", "53 BALL-IN-ACTION"},
               {"CANSHOOT", "55 NO"},
               {"START", "52 GAME STARTED"}});
    EXPECT_EQ(t.F.Server->Spectators(), 1);
    EXPECT_EQ(t.Z.Ask("JOIN Zoe"), "01 clYellow test.bmp");
    EXPECT_EQ(t.Step(), "31 Anna Zoe|32 clBlue clYellow|33 0 0|34 S S|38 0|30 3 12.00,7.00 12.00,7.00");
    EXPECT_EQ(t.Z.Ask("SHOT 30 0"), "00 OK");
    EXPECT_EQ(t.Step().substr(0, 10), "33 0 1|34 ");
}

TEST(Push, SubscribeRefusalsAndTheSpectatorCap) {
    TServerFixture::TOptions options;
    options.Listen = false;
    options.Limits.MaxSpectators = 2;
    TServerFixture f(options);
    TLine a(*f.Server, 1000), b(*f.Server, 1001), c(*f.Server, 1002), p(*f.Server, 1003);
    Play(a, {{"SUBSCRIBE a b", "60 INVALID NICKNAME"},
             {"SUBSCRIBE ---", "60 INVALID NICKNAME"},
             {"SUBSCRIBE", "13 0|31|32|33|34|35 WAITING|38 0|30 0"}});
    EXPECT_EQ(b.Ask("SUBSCRIBE Bo").substr(0, 4), "13 0");
    EXPECT_EQ(c.Ask("SUBSCRIBE Cy"), "60 TOO MANY SPECTATORS");
    // Players do not count, and a second SUBSCRIBE is a refresh, not a third spectator.
    p.Ask("JOIN Pia");
    EXPECT_EQ(p.Ask("SUBSCRIBE").substr(0, 4), "13 0");
    EXPECT_EQ(b.Ask("SUBSCRIBE Bo").substr(0, 4), "13 0");
    // A spectator who joins frees a place.
    a.Ask("JOIN Ada");
    EXPECT_EQ(c.Ask("SUBSCRIBE Cy").substr(0, 4), "13 0");
}

// Rule: subscribers are read to, not heard from: the join time-out spares a
// subscribed spectator and the idle time-out a subscribed player.
TEST(Push, TimeOutsSpareSubscribers) {
    TServerFixture::TOptions options;
    options.Listen = false;
    options.Limits.JoinTimeoutMs = 1000;
    options.Limits.IdleTimeoutMs = 1000;
    TServerFixture f(options);
    TLine idle(*f.Server, 1000), watching(*f.Server, 1001), player(*f.Server, 1002), silent(*f.Server, 1003);
    watching.Ask("SUBSCRIBE Zoe");
    player.Ask("JOIN Pia");
    player.Ask("SUBSCRIBE");
    silent.Ask("JOIN Sam");
    f.Now += 1000;
    f.Server->Transport().Sweep();
    EXPECT_FALSE(f.Server->Transport().Has(idle.Peer()));
    EXPECT_TRUE(f.Server->Transport().Has(watching.Peer()));
    EXPECT_TRUE(f.Server->Transport().Has(player.Peer()));
    EXPECT_FALSE(f.Server->Transport().Has(silent.Peer()));
}

// Chat: the sender's name, spectators marked; length, bytes, rate; the log
// line escaped as every log line is.
TEST(Push, ChatRules) {
    TTable t;
    TLine nobody(*t.F.Server, 1002);
    t.Z.Ask("SUBSCRIBE Zoe");
    t.A.Ask("SUBSCRIBE");
    t.Step();
    t.A.Pushed();
    EXPECT_EQ(t.A.Ask("CHAT Sch\xf6n!"), "36 Anna Sch\xf6n!|00 OK");
    EXPECT_EQ(t.Z.Pushed(), "36 Anna Sch\xf6n!");
    EXPECT_TRUE(t.F.Log.Contains("Anna sagt: Sch\xc3\xb6n!"));
    EXPECT_EQ(t.A.Ask("CHAT noch was"), "62 CHAT TOO FAST");
    t.F.Now += 999;
    EXPECT_EQ(t.A.Ask("CHAT noch was"), "62 CHAT TOO FAST");
    t.F.Now += 1;
    EXPECT_EQ(t.A.Ask("CHAT noch was"), "36 Anna noch was|00 OK");
    EXPECT_EQ(t.Z.Ask("CHAT ja"), "37 Zoe ja|00 OK");
    EXPECT_TRUE(t.F.Log.Contains("Zoe (Zuschauer) sagt: ja"));

    t.F.Now += 1000;
    Play(t.Z, {{"CHAT " + std::string(201, 'x'), "61 CHAT TOO LONG"},
               {"CHAT", "61 CHAT INVALID"},
               {"CHAT ", "61 CHAT INVALID"},
               {"CHAT a\tb", "61 CHAT INVALID"},
               {"CHAT a\x1b[2Jb", "61 CHAT INVALID"},
               {"CHAT a\x9b"
                "2Jb",
                "61 CHAT INVALID"},
               {"CHAT " + std::string(200, 'x'), "37 Zoe " + std::string(200, 'x') + "|00 OK"}});
    EXPECT_EQ(nobody.Ask("CHAT hallo"), "63 NO NAME");
    nobody.Ask("SUBSCRIBE");
    EXPECT_EQ(nobody.Ask("CHAT hallo"), "63 NO NAME");
    EXPECT_EQ(t.A.Pushed(), "37 Zoe ja|37 Zoe " + std::string(200, 'x'));
}

} // namespace

// A lost game connection tried again: when, for how long, and what the
// session sends on the new connection.
#include "TwinSession.h"
#include "U_Wiederverbindung.h"

#include <gtest/gtest.h>

namespace {

using TPhase = TSitzung::TPhase;
using Lines = std::vector<std::string>;

// Rule: at once, then pauses doubling from 1 s to 16 s, none begun after the
// time is over.
TEST(Wiederverbindung, PausesGrowAndEndWithTheSeatsTime) {
    TWiederverbindung r;
    EXPECT_FALSE(r.Due(0));
    r.Start(1000, 60000);
    std::vector<std::int64_t> starts;
    for (std::int64_t now = 1000; now <= 70000; now += 100) {
        if (r.Expired(now))
            break;
        if (r.Due(now)) {
            starts.push_back(now - 1000);
            r.Attempt(now);
            r.Failed(now + 500); // each try takes half a second to fail
        }
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 1500, 4000, 8500, 17000, 33500, 50000}));
    EXPECT_TRUE(r.Expired(60000));
    EXPECT_EQ(r.LeftMs(60000), 1000);
    EXPECT_EQ(r.Attempts(), 7);
    r.Stop();
    EXPECT_FALSE(r.Due(0));
}

// Rule: lost in the game, the session connects again at the next tick and
// rejoins with its token; the table is back without anything pressed, and a
// second loss starts the attempts afresh.
TEST(Wiederverbindung, SessionRejoinsWithItsTokenByItself) {
    TTwinSession t;
    t.ToGame();
    const int made = t.Made;
    t.Reply = [](const std::string& l) { return l == "ISSTARTED" ? std::string("06 YES") : AnnaReply(l); };
    t.Client->Drop("weg");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Reconnecting);
    EXPECT_EQ(t.Session.Game(), nullptr);
    t.Session.OnTick();
    ASSERT_EQ(t.Made, made + 1);
    t.Client->Establish();
    t.Take();
    for (int i = 0; i < 4; ++i) {
        t.Answer();
        t.Session.OnTick();
    }
    EXPECT_EQ(std::count(t.Sent.begin(), t.Sent.end(), std::string("JOIN Anna ") + AnnaToken), 1);
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    EXPECT_EQ(t.Messages, Lines{});

    t.Client->Drop("wieder weg");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Reconnecting);
    t.Session.OnTick();
    EXPECT_EQ(t.Made, made + 2);
    t.Session.CancelReconnect();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
    t.Now += 60000;
    t.Session.OnTick();
    EXPECT_EQ(t.Made, made + 2);
    EXPECT_EQ(t.Messages, Lines{});
}

// A spectator holds no seat to come back to: told at once, as before.
TEST(Wiederverbindung, NotForSpectators) {
    TTwinSession t;
    t.Reply = [](const std::string& l) {
        if (l == "GETMAP")
            return std::string("02 test.bmp");
        return l == "SUBSCRIBE Zoe" ? std::string("13 0") : AnnaReply(l);
    };
    t.Connect();
    t.Session.Watch("Zoe");
    for (int i = 0; i < 3; ++i)
        t.Answer();
    ASSERT_EQ(t.Session.GetPhase(), TPhase::Watching);
    t.Client->Drop("weg");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
    EXPECT_EQ(t.Messages.size(), 1u);
}

} // namespace

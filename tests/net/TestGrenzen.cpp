// The transport's limits as pure rules: times and counts in, a decision out.
#include "U_Grenzen.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Four different values, so a reason can be traced to one rule. They also show how limits print:
// 3000 as "3 s", 500 as "0.5 s".
TLimits Short() {
    TLimits l;
    l.JoinTimeoutMs = 3000;
    l.LineTimeoutMs = 1000;
    l.IdleTimeoutMs = 2000;
    l.StallTimeoutMs = 500;
    return l;
}

// Which time-out speaks first, and when none does.
TEST(Grenzen, TimeUpNamesTheFirstDueRule) {
    // Peer's values stand in this order: when it connected, when it was last heard, an unfinished
    // line and its start, unread replies and their start, and whether it has joined.
    struct TCase {
        const char* Name;
        TPeerTimes Peer;
        std::int64_t Now;
        const char* Reason; // null: stays
    };
    // A limit counts at the exact millisecond: replies unread since 400 are due at 900, since 401
    // they are not, as 499 is below 500. Idle time is held against players only, so a guest silent
    // for 2500 ms stays although IdleTimeoutMs is 2000.
    const TCase cases[] = {
        {"guest before the join time-out", {0, 0, false, 0, false, 0, false}, 2999, nullptr},
        {"guest at the join time-out",
         {0, 2999, false, 0, false, 0, false},
         3000,
         "nicht beigetreten innerhalb von 3 s"},
        {"player past the join time-out", {0, 2500, false, 0, false, 0, true}, 4000, nullptr},
        {"silent player", {0, 2000, false, 0, false, 0, true}, 4000, "Spieler seit 2 s still"},
        {"silence does not close a guest", {0, 0, false, 0, false, 0, false}, 2500, nullptr},
        {"unfinished line, player",
         {0, 900, true, 100, false, 0, true},
         1100,
         "Zeile seit 1 s unvollständig"},
        {"unfinished line before the join rule",
         {0, 0, true, 0, false, 0, false},
         1000,
         "Zeile seit 1 s unvollständig"},
        {"replies unread", {0, 900, false, 0, true, 400, true}, 900, "liest seit 0.5 s keine Antworten"},
        {"replies read in time", {0, 900, false, 0, true, 401, true}, 900, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto reason = Grenzen::TimeUp(Short(), c.Peer, c.Now);
        EXPECT_EQ(reason.value_or("<none>"), c.Reason ? c.Reason : "<none>");
        // NextTimeUp is the first moment TimeUp can speak.
        const std::int64_t next = Grenzen::NextTimeUp(Short(), c.Peer);
        if (!c.Reason) {
            // Nothing is due yet, so the next moment lies ahead and TimeUp must speak exactly
            // then: for replies unread since 401 that is 901.
            EXPECT_GT(next, c.Now);
            EXPECT_TRUE(Grenzen::TimeUp(Short(), c.Peer, next).has_value());
        } else {
            // One millisecond earlier there must be silence, which pins next to the first due
            // moment: the player last heard at 2000 is due at 4000, and 3999 gives nothing.
            EXPECT_LE(next, c.Now);
            EXPECT_FALSE(Grenzen::TimeUp(Short(), c.Peer, next - 1).has_value());
        }
    }
}

TEST(Grenzen, ZeroTurnsATimeOutOff) {
    TLimits off;
    off.JoinTimeoutMs = off.LineTimeoutMs = off.IdleTimeoutMs = off.StallTimeoutMs = 0;
    // A guest and a player, both with an unfinished line and unread replies since 0, so all four
    // rules would fire if zero meant a time-out of no length.
    const TPeerTimes peers[] = {{0, 0, true, 0, true, 0, false}, {0, 0, true, 0, true, 0, true}};
    for (const TPeerTimes& p : peers) {
        EXPECT_FALSE(Grenzen::TimeUp(off, p, INT64_MAX / 2).has_value());
        EXPECT_EQ(Grenzen::NextTimeUp(off, p), INT64_MAX);
    }
    EXPECT_EQ(Grenzen::SweepIntervalMs(off), 250);
}

TEST(Grenzen, SweepComesWithinAQuarterOfTheShortestTimeOut) {
    TLimits l = Short();
    // The stall time-out is the smallest of the four: 500 / 4 = 125. With 20 the quarter would be
    // 5, which is raised to 10.
    EXPECT_EQ(Grenzen::SweepIntervalMs(l), 125);
    l.StallTimeoutMs = 20;
    EXPECT_EQ(Grenzen::SweepIntervalMs(l), 10) << "never busier than every 10 ms";
}

TEST(Grenzen, AdmissionAtTheCap) {
    TLimits l;
    l.MaxConnections = 3;
    // The count leaves out the newcomer: with 2 of 3 places used it gets the third. At 3 the last
    // argument decides between evicting and refusing; a cap of 0 means none.
    EXPECT_EQ(Grenzen::Admit(l, 2, false), Grenzen::TAdmission::Take);
    EXPECT_EQ(Grenzen::Admit(l, 3, true), Grenzen::TAdmission::EvictOldest);
    EXPECT_EQ(Grenzen::Admit(l, 3, false), Grenzen::TAdmission::Refuse);
    l.MaxConnections = 0;
    EXPECT_EQ(Grenzen::Admit(l, 100000, false), Grenzen::TAdmission::Take);
}

TEST(Grenzen, RepliesAndBudget) {
    TLimits l;
    l.MaxUnsent = 100;
    l.UnsentBudget = 1000;
    l.LinesPerRound = 2;
    EXPECT_FALSE(Grenzen::OverUnsent(l, 100));
    EXPECT_TRUE(Grenzen::OverUnsent(l, 101));
    EXPECT_TRUE(Grenzen::OverBudget(l, 1001, true, false));
    EXPECT_FALSE(Grenzen::OverBudget(l, 1001, true, true)) << "a player never pays for the others";
    EXPECT_FALSE(Grenzen::OverBudget(l, 1001, false, false)) << "a peer whose replies went out";
    EXPECT_FALSE(Grenzen::OverBudget(l, 1000, true, false));
    // Two conditions must both hold: fewer lines handled this turn than LinesPerRound, and unsent
    // replies below 50, which is half of MaxUnsent here.
    EXPECT_TRUE(Grenzen::MayHandle(l, 1, 49));
    EXPECT_FALSE(Grenzen::MayHandle(l, 2, 0)) << "the turn is over";
    EXPECT_FALSE(Grenzen::MayHandle(l, 0, 50)) << "replies pile up: requests wait";
}

TEST(Grenzen, CapFitsTheDescriptorLimit) {
    struct TCase {
        std::size_t Asked;
        std::uint64_t Limit;
        std::size_t Cap;
        bool Lowered;
    };
    // With 32 held back, 1024 descriptors leave 992 connections. Asking for 0 sets no cap, yet the
    // limit still binds, so it counts as lowered. At a limit of 40 the 32 is not taken off in
    // full: 32 connections remain rather than 8, so 10 goes through unchanged.
    const TCase cases[] = {
        {1000, 1048576, 1000, false}, {1000, 1024, 992, true}, {0, 1024, 992, true},
        {10, 40, 10, false},          {100, 40, 32, true},
    };
    for (const TCase& c : cases) {
        const auto cap = Grenzen::CapForDescriptors(c.Asked, c.Limit, 32);
        EXPECT_EQ(cap.MaxConnections, c.Cap) << c.Asked << " at " << c.Limit;
        EXPECT_EQ(cap.Lowered, c.Lowered) << c.Asked << " at " << c.Limit;
    }
}

// Loopback is what local bots, load tests and a local proxy come from.
TEST(Grenzen, LoopbackIsThe127NetAndColonColonOne) {
    for (const char* a : {"127.0.0.1", "127.0.0.2", "127.255.255.254", "::1"})
        EXPECT_TRUE(Grenzen::IsLoopback(a)) << a;
    // The near misses rule out a search for 127 anywhere in the text. Brackets and the mapped IPv4
    // form do not count either, so a caller has to pass the plain spelling.
    for (const char* a : {"10.0.0.1", "128.0.0.1", "1.127.0.0", "::2", "[::1]", "::ffff:127.0.0.1", ""})
        EXPECT_FALSE(Grenzen::IsLoopback(a)) << a;
}

// A burst at once, then the rate; a bucket never holds more than its burst.
TEST(Grenzen, BucketTakesABurstThenTheRate) {
    Grenzen::TBucket b;
    EXPECT_TRUE(Grenzen::Full(b, 10, 20, 0));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Grenzen::Take(b, 10, 20, 1000)) << i;
    EXPECT_FALSE(Grenzen::Take(b, 10, 20, 1000));
    // The refused try must not cost the part already earned: 0.99 of a token at 1099 grows to a
    // whole one at 1100.
    EXPECT_FALSE(Grenzen::Take(b, 10, 20, 1099)) << "a token comes back every 100 ms";
    EXPECT_TRUE(Grenzen::Take(b, 10, 20, 1100));
    EXPECT_FALSE(Grenzen::Take(b, 10, 20, 1100));
    // Empty at 1100, the bucket needs 20 / 10 = 2 s to fill: 9 tokens at 2000, all 20 at 3100.
    EXPECT_FALSE(Grenzen::Full(b, 10, 20, 2000));
    EXPECT_TRUE(Grenzen::Full(b, 10, 20, 3100));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Grenzen::Take(b, 10, 20, 100000)) << "a long pause refills to the burst only";
    EXPECT_FALSE(Grenzen::Take(b, 10, 20, 100000));
    Grenzen::TBucket off;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(Grenzen::Take(off, 0, 0, 0)) << "rate 0: no limit";
}

// Per address: the rate, then the count; loopback only when asked for, 0 off.
TEST(Grenzen, AddressAdmissionHoldsLoopbackOnlyWhenAsked) {
    using A = Grenzen::TAddressAdmission;
    struct TCase {
        const char* Name;
        bool Loopback;
        bool LoopbackLimited; // both options given
        std::size_t Max;
        std::size_t Count;
        bool BucketEmpty;
        A Want;
    };
    const TCase cases[] = {
        {"room", false, false, 32, 31, false, A::Take},
        {"the 33rd", false, false, 32, 32, false, A::TooMany},
        {"too fast", false, false, 32, 0, true, A::TooFast},
        {"limit off", false, false, 0, 5000, false, A::Take},
        {"loopback by default", true, false, 32, 5000, true, A::Take},
        {"loopback when asked", true, true, 32, 32, false, A::TooMany},
        {"loopback too fast when asked", true, true, 32, 0, true, A::TooFast},
    };
    for (const TCase& c : cases) {
        TLimits l;
        l.MaxConnectionsPerAddress = c.Max;
        l.LoopbackConnectionsLimited = l.LoopbackRateLimited = c.LoopbackLimited;
        Grenzen::TBucket b;
        // Empty as of 1000, the same moment admission is asked for, so no token can come back in
        // between.
        if (c.BucketEmpty)
            b = {0.0, 1000};
        EXPECT_EQ(Grenzen::AdmitFromAddress(l, c.Loopback, c.Count, b, 1000), c.Want) << c.Name;
    }
}

// The first line at once; then one a second at most, with the count and the
// address most came from; nothing when nothing came.
TEST(Grenzen, TallySummarisesAtMostOnceASecond) {
    Grenzen::TTally t;
    EXPECT_EQ(t.Add("10.0.0.1", 0, "abgewiesen"), std::optional<std::string>("abgewiesen (10.0.0.1)"));
    int lines = 0;
    for (int i = 1; i <= 500; ++i)
        lines += t.Add(i % 5 == 0 ? "10.0.0.2" : "10.0.0.3", i, "abgewiesen").has_value();
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(t.Due(999, "abgewiesen"), std::nullopt);
    // The first line was already reported and is not counted again, hence 500 and not 501.
    EXPECT_EQ(t.Due(1000, "abgewiesen"),
              std::optional<std::string>("abgewiesen: 500 in 1 s, die meisten von 10.0.0.3 (400)"));
    EXPECT_EQ(t.Due(5000, "abgewiesen"), std::nullopt);
    EXPECT_EQ(t.Add("10.0.0.4", 5000, "abgewiesen"), std::optional<std::string>("abgewiesen (10.0.0.4)"));
}

// Every per-address limit counts an IPv6 host by its /64: it may take any address in it.
TEST(Grenzen, AddressKeyIsTheSlash64OnIPv6) {
    // Three spellings within one /64 must give the same key, so case and zeros are normalised
    // first, while a different fourth group gives a different key. Text that is no address comes
    // back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"10.0.0.1", "10.0.0.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"::1", "::1"}, // loopback stays itself, not "::/64"
        {"2001:db8:0:1::5", "2001:db8:0:1::/64"},
        {"2001:DB8:0:1:ffff:ffff:ffff:ffff", "2001:db8:0:1::/64"},
        {"2001:0db8:0000:0001:0000:0000:0000:0001", "2001:db8:0:1::/64"},
        {"2001:db8:0:2::5", "2001:db8:0:2::/64"},
        {"fe80::1", "fe80::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7"}, // the IPv4 host it is
        {"nonsense:", "nonsense:"},
        {"", ""},
    };
    for (const auto& [address, key] : cases)
        EXPECT_EQ(Grenzen::AddressKey(address), key) << address;
}

} // namespace

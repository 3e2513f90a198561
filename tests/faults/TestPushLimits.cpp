// A subscriber that stops reading, over a real loopback connection with a
// small receive buffer: what waits for it stays bounded, positions are the
// newest only, and dropped event lines come back as a whole table.
#include "FaultServer.h"
#include "RawConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool Starts(const std::string& Line, const std::string& Prefix) {
    return Line.rfind(Prefix, 0) == 0;
}

TEST(PushLimits, StalledSubscriberGetsTheNewestPositionsAndARefresh) {
    TServer::TLimits limits;
    limits.StallTimeoutMs = 0; // the test decides how long it does not read
    TFaultServer f(limits);
    TRawConnection slow(f.Port(), 4096);
    ASSERT_TRUE(slow.SendAll("HELLO 1.0\r\nSUBSCRIBE Zoe\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return f.Server->Abo().Count() == 1; }));
    TPeerId slowId = NoPeer;
    f.Server->Abo().ForEach([&](TPeerId Peer) { slowId = Peer; });

    std::vector<std::unique_ptr<TLine>> players;
    for (int i = 0; i < 100; ++i) {
        players.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
        players.back()->Ask("JOIN Spieler" + std::to_string(i));
    }
    players[0]->Ask("START");
    std::size_t most = 0;
    for (int step = 0; step < 200; ++step) {
        // Every ball at rest is shot again: about 1.5 KB of positions a step.
        for (int i = 0; i < 100; ++i)
            if (f.Server->Player(i + 1).CanShoot)
                players[std::size_t(i)]->Ask("SHOT 100 " + std::to_string(i % 40 - 20));
        f.Server->MoveBalls();
        // Long after the kernel's buffers filled every player says something:
        // 20 KB of event lines, more than may wait.
        if (step == 180)
            for (auto& p : players)
                p->Ask("CHAT " + std::string(190, 'c'));
        Settle(0);
        most = std::max(most, f.Server->Transport().Unsent(slowId));
    }
    EXPECT_LE(most, TAbo::EventBacklog + 4096);
    EXPECT_TRUE(f.Server->Transport().Has(slowId));

    // Reading again: the waiting lines, then on the next step 39 and the table.
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; i < 50; ++i) {
        while (slow.NextLine(line, 20))
            lines.push_back(line);
        f.Server->MoveBalls();
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "13 0");
    int positions = 0, chats = 0;
    std::int64_t lastStep = -1;
    std::size_t refresh = lines.size();
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (Starts(lines[i], "30 ")) {
            const std::int64_t stepNo = std::stoll(lines[i].substr(3));
            EXPECT_GT(stepNo, lastStep) << "positions out of order";
            lastStep = stepNo;
            ++positions;
        }
        chats += Starts(lines[i], "36 ") ? 1 : 0;
        if (lines[i] == "39 REFRESH" && refresh == lines.size())
            refresh = i;
    }
    // Fewer position lines than steps with motion: the newest replaced the older ones.
    EXPECT_LT(positions, 150);
    EXPECT_GT(chats, 0);
    EXPECT_LT(chats, 100);
    ASSERT_LT(refresh + 7, lines.size()) << "no refresh after the dropped chat";
    const std::vector<std::string> table(lines.begin() + std::ptrdiff_t(refresh) + 1,
                                         lines.begin() + std::ptrdiff_t(refresh) + 8);
    const char* codes[] = {"31 ", "32 ", "33 ", "34 ", "35 ", "38 ", "30 "};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(Starts(table[i], codes[i])) << table[i];
    EXPECT_EQ(lines.back().substr(0, 3), "30 ");
}

// Rule: a push that closes one subscriber (its unsent lines over the cap)
// leaves the push to the others going; the closed one is no subscriber.
TEST(PushLimits, SubscribersClosedByAPushLeaveTheOthersServed) {
    TServer::TLimits limits;
    limits.StallTimeoutMs = 0;
    limits.MaxUnsent = 1024; // below the event bound: the cap closes them first
    TFaultServer f(limits);
    std::vector<std::unique_ptr<TRawConnection>> stalled;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(std::make_unique<TRawConnection>(f.Port(), 4096));
        ASSERT_TRUE(stalled.back()->SendAll("SUBSCRIBE\r\n"));
    }
    ASSERT_TRUE(WaitUntil([&] { return f.Server->Abo().Count() == 3; }));
    std::vector<std::unique_ptr<TLine>> players;
    for (int i = 0; i < 100; ++i) {
        players.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
        players.back()->Ask("JOIN Spieler" + std::to_string(i));
    }
    TLine watcher(*f.Server, 3000);
    watcher.Ask("SUBSCRIBE Zoe");
    players[0]->Ask("START");
    int steps = 0;
    for (int step = 0; step < 400 && f.Server->Abo().Count() > 1; ++step, ++steps) {
        for (int i = 0; i < 100; ++i)
            if (f.Server->Player(i + 1).CanShoot)
                players[std::size_t(i)]->Ask("SHOT 100 " + std::to_string(i % 40 - 20));
        f.Server->MoveBalls();
        Settle(0);
    }
    EXPECT_EQ(f.Server->Abo().Count(), 1u);
    for (auto& s : stalled)
        EXPECT_TRUE(s->WaitClosed());
    // The one that reads got a position line every step.
    const std::string pushed = watcher.Pushed();
    std::size_t lines = 0;
    for (std::size_t at = pushed.find("30 "); at != std::string::npos; at = pushed.find("|30 ", at + 1))
        ++lines;
    EXPECT_GE(lines, std::size_t(steps));
}

// Spectators count as connections; at the cap the idle connection goes,
// not the older one that watches.
TEST(PushLimits, EvictionTakesIdleConnectionsBeforeSpectators) {
    TServer::TLimits limits;
    limits.MaxConnections = 3;
    TFaultServer f(limits);
    TRawConnection watching(f.Port());
    ASSERT_EQ(watching.Ask("SUBSCRIBE Zoe"), "13 0");
    TRawConnection idle(f.Port());
    ASSERT_EQ(idle.Ask("HELLO 1.0"), "00 OK");
    TRawConnection player(f.Port());
    ASSERT_EQ(player.Ask("JOIN Pia"), "01 clBlue test.bmp");
    TRawConnection newcomer(f.Port());
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_EQ(newcomer.Ask("HELLO 1.0"), "00 OK");
    EXPECT_EQ(f.Server->Abo().Count(), 1u);
    EXPECT_EQ(f.Server->Transport().ConnectionCount(), 3u);
}

} // namespace

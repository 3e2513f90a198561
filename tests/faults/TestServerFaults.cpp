// The server under faulty and hostile connections over real loopback sockets.
// After each fault the table holds exactly the players still connected and
// the server answers at once.
#include "FaultServer.h"
#include "RawConnection.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ways a joined player can leave; each must free its slot and nothing else.
struct TLeave {
    const char* Name;
    std::function<void(TTestConnection&)> Do;
};

const TLeave Leaves[] = {
    {"orderly close", [](TTestConnection& c) { c.Socket().disconnectFromHost(); }},
    {"abort", [](TTestConnection& c) { c.Socket().abort(); }},
    {"reset", [](TTestConnection& c) { ResetSocket(c.Socket()); }},
    {"close in the middle of a line",
     [](TTestConnection& c) {
         c.SendRaw("JOIN Halb");
         c.Socket().disconnectFromHost();
     }},
    {"reset in the middle of a line",
     [](TTestConnection& c) {
         c.SendRaw("GETPLAY");
         Settle(50);
         ResetSocket(c.Socket());
     }},
    {"reset with replies unread",
     [](TTestConnection& c) {
         std::string many;
         for (int i = 0; i < 200; ++i)
             many += "GETPLAYERS\r\n";
         c.SendRaw(many);
         WaitUntil([&] { return c.Socket().bytesAvailable() > 0; }, 1000);
         ResetSocket(c.Socket());
     }},
};

TEST(ServerFaults, EveryWayOfLeavingFreesExactlyThatSlot) {
    for (const TLeave& leave : Leaves) {
        SCOPED_TRACE(leave.Name);
        TFaultServer f;
        TTestConnection stays(f.Port()), leaves(f.Port());
        ASSERT_EQ(stays.Ask("JOIN Bleibt"), "01 clBlue test.bmp");
        ASSERT_EQ(leaves.Ask("JOIN Geht"), "01 clYellow test.bmp");
        const std::string staysId = PeerId(stays.LocalPort());

        leave.Do(leaves);

        ExpectTableAndAnswers(f, {staysId});
        EXPECT_EQ(stays.Ask("GETPLAYERS"), "04 Bleibt");
        EXPECT_TRUE(WaitUntil([&] { return f.Server->Transport().ConnectionCount() == 1; }));
        // The freed slot is the next one to join.
        TTestConnection next(f.Port());
        EXPECT_EQ(next.Ask("JOIN Neu"), "01 clYellow test.bmp");
    }
}

TEST(ServerFaults, RawResetAndHalfCloseFreeTheSlot) {
    TFaultServer f;
    TTestConnection stays(f.Port());
    stays.Ask("JOIN Bleibt");
    TRawConnection reset(f.Port()), half(f.Port());
    ASSERT_EQ(reset.Ask("JOIN Reset"), "01 clYellow test.bmp");
    ASSERT_EQ(half.Ask("JOIN Halb"), "01 clLime test.bmp");
    ASSERT_TRUE(reset.SendAll("GETPLAYERS\r\nSTA"));
    reset.Reset();

    // What arrives before the half-close is still answered.
    ASSERT_TRUE(half.SendAll("GETPLAYERS\r\nISSTARTED\r\n"));
    half.HalfClose();
    std::string line;
    ASSERT_TRUE(half.NextLine(line));
    EXPECT_EQ(line.rfind("04 Bleibt", 0), 0u) << line;
    ASSERT_TRUE(half.NextLine(line));
    EXPECT_EQ(line, "55 NO");
    EXPECT_TRUE(half.WaitClosed());

    ExpectTableAndAnswers(f, {PeerId(stays.LocalPort())});
    EXPECT_FALSE(f.Server->Started()); // the unfinished "STA" was no START
}

TEST(ServerFaults, LineSentOneByteAtATimeIsOneRequest) {
    TFaultServer f;
    TTestConnection c(f.Port());
    c.Socket().setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const std::string text = "HELLO 1.0\r\nJOIN Einzeln\r\nGETPLAYERS\nISSTARTED\r\n";
    for (const char ch : text) {
        c.SendRaw(std::string(1, ch));
        Settle(2); // let every byte arrive as its own chunk
    }
    std::string line;
    for (const char* want : {"00 OK", "01 clBlue test.bmp", "04 Einzeln", "55 NO"}) {
        ASSERT_TRUE(c.NextLine(line));
        EXPECT_EQ(line, want);
    }
    EXPECT_TRUE(c.Silent(100));
    ExpectTableAndAnswers(f, {PeerId(c.LocalPort())});
}

TEST(ServerFaults, ManyLinesInOneChunkGetOneReplyEachInOrder) {
    TFaultServer f;
    TTestConnection c(f.Port());
    struct TAsk {
        const char* Line;
        const char* Reply;
    };
    const TAsk asks[] = {{"ISSTARTED\r\n", "55 NO"},
                         {"GETPLAYERS\n", "04 Viele"},
                         {"CANSHOOT\r\n", "55 NO"},
                         {"\r\n", "98 UNKNOWN-COMMAND"},
                         {"SHOT 1 x\n", "53 BALL-IN-ACTION"}};
    constexpr int rounds = 400;
    std::string chunk = "JOIN Viele\r\n";
    for (int i = 0; i < rounds; ++i)
        for (const TAsk& a : asks)
            chunk += a.Line;
    c.SendRaw(chunk);
    std::string line;
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "01 clBlue test.bmp");
    int wrong = 0;
    for (int i = 0; i < rounds; ++i)
        for (const TAsk& a : asks) {
            ASSERT_TRUE(c.NextLine(line)) << "reply " << i;
            wrong += line != a.Reply;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(c.Silent(100));
    ExpectTableAndAnswers(f, {PeerId(c.LocalPort())});
}

TEST(ServerFaults, EndlessLineClosesTheConnectionOncePastTheLimit) {
    TFaultServer f;
    TTestConnection stays(f.Port()), endless(f.Port());
    stays.Ask("JOIN Bleibt");
    ASSERT_EQ(endless.Ask("JOIN Endlos"), "01 clYellow test.bmp");
    const std::string id = PeerId(endless.LocalPort());

    for (int i = 0; i < 4; ++i)
        endless.SendRaw(std::string(1000, 'x'));
    EXPECT_TRUE(endless.Silent(200));
    EXPECT_TRUE(endless.Connected()) << "closed at 4000 bytes, below the limit";
    endless.SendRaw(std::string(1000, 'x'));
    EXPECT_TRUE(endless.WaitClosed());

    EXPECT_TRUE(f.Log.HasErrorFor(id));
    ExpectTableAndAnswers(f, {PeerId(stays.LocalPort())});
}

// Rule: an unfinished line longer than 4096 bytes closes the connection at
// once; only a CR that may still end the line is not counted.
TEST(ServerFaults, UnfinishedLineOfOneByteOverTheLimitCloses) {
    TFaultServer f;
    TTestConnection c(f.Port());
    c.SendRaw(std::string(TServer::MaxLine + 1, 'x'));
    EXPECT_TRUE(c.WaitClosed(2000));
    TTestConnection cr(f.Port());
    cr.SendRaw(std::string(TServer::MaxLine, 'x') + "\r");
    EXPECT_TRUE(cr.Silent(200));
    EXPECT_TRUE(cr.Connected());
    cr.SendRaw("\n");
    std::string line;
    ASSERT_TRUE(cr.NextLine(line));
    EXPECT_EQ(line, "98 UNKNOWN-COMMAND");
}

// Rule: a connection that sends requests but never reads the replies must not
// make the server buffer without bound (not even within one chunk of
// requests), nor keep others waiting.
TEST(ServerFaults, PeerThatNeverReadsIsBounded) {
    TFaultServer f;
    // Long names make every GETPLAYERS reply about 2 kB.
    std::vector<std::unique_ptr<TTestConnection>> players;
    for (int i = 0; i < 99; ++i) {
        players.push_back(std::make_unique<TTestConnection>(f.Port()));
        const std::string name = std::to_string(i) + std::string(18, 'a');
        ASSERT_EQ(players.back()->Ask("JOIN " + name).substr(0, 3), "01 ");
    }
    TTestConnection& other = *players.front();
    TRawConnection greedy(f.Port(), 4096);
    ASSERT_EQ(greedy.Ask("JOIN Gierig"), "01 clRed test.bmp"); // slot 100
    const std::size_t replySize = other.Ask("GETPLAYERS").size() + 2;
    f.Log.Watch = greedy.Id();
    const std::size_t before = f.Log.Answered;

    std::string block;
    for (int i = 0; i < 100; ++i)
        block += "GETPLAYERS\r\n";
    // What the kernel holds is a few MB; everything beyond that the server
    // keeps in memory for a peer that does not read.
    const auto buffered = [&] { return (f.Log.Answered - before) * replySize; };
    constexpr std::size_t giveUp = 128u << 20;
    bool stalled = false, closed = false;
    int round = 0;
    while (!stalled && !closed && buffered() < giveUp) {
        long sent = greedy.SendSome(block);
        if (sent == 0) // full: give the server a second to read on; if it does not, it holds back
            WaitUntil([&] { return (sent = greedy.SendSome(block)) != 0; }, 1000);
        closed = sent < 0;
        stalled = sent == 0;
        Settle(0);
        if (++round % 50 == 0) {
            ASSERT_EQ(other.Ask("ISSTARTED", 5000), "55 NO") << "others must not wait";
        }
    }
    EXPECT_TRUE(stalled || closed);
    EXPECT_LT(buffered(), std::size_t(64) << 20) << "bytes of replies produced for a peer that reads none";
    EXPECT_EQ(other.Ask("ISSTARTED", 5000), "55 NO");
    std::multiset<std::string> ids;
    for (auto& p : players)
        ids.insert(PeerId(p->LocalPort()));
    if (!closed)
        ids.insert(greedy.Id());
    ExpectTableAndAnswers(f, ids);
}

// 1000 connections come and go, in every manner, while 10 players play.
TEST(ServerFaults, ThousandPassingConnectionsCostThePlayersNothing) {
    TFaultServer f;
    std::vector<std::unique_ptr<TTestConnection>> players;
    std::multiset<std::string> ids;
    for (int i = 0; i < 10; ++i) {
        players.push_back(std::make_unique<TTestConnection>(f.Port()));
        ASSERT_EQ(players.back()->Ask("JOIN Spieler" + std::to_string(i)).substr(0, 3), "01 ");
        ids.insert(PeerId(players.back()->LocalPort()));
    }
    const std::string hello[] = {"",
                                 "HELLO 1.0\r\n",
                                 "JOIN Gast\r\n",
                                 "JOIN Gast\r\nGETPLAYERS\r\nSHOT 5 5\r\n",
                                 "GETPOSITIONS\r\nJOIN Hal",
                                 std::string(5000, 'y')};
    constexpr int batches = 20, perBatch = 50;
    for (int b = 0; b < batches; ++b) {
        if (b == batches / 2) {
            ASSERT_EQ(players[0]->Ask("START"), "00 OK"); // half of the churn before, half during the game
        }
        std::vector<std::unique_ptr<TRawConnection>> passing;
        for (int i = 0; i < perBatch; ++i) {
            passing.push_back(std::make_unique<TRawConnection>(f.Port()));
            ASSERT_TRUE(passing.back()->Connected());
            passing.back()->SendSome(hello[std::size_t(i) % std::size(hello)]);
        }
        // The players keep playing meanwhile.
        for (auto& p : players) {
            p->Send(b >= batches / 2 ? "SHOT 30 -20" : "GETPLAYERS");
            p->Send("GETPOSITIONS");
        }
        Settle(20);
        for (int i = 0; i < perBatch; ++i) {
            switch (i % 3) {
            case 0:
                passing[std::size_t(i)]->Reset();
                break;
            case 1:
                passing[std::size_t(i)]->HalfClose();
                break;
            default:
                passing[std::size_t(i)]->Close();
                break;
            }
        }
        f.Server->MoveBalls();
        std::string line;
        for (auto& p : players)
            for (int r = 0; r < 2; ++r)
                ASSERT_TRUE(p->NextLine(line, 5000)) << "batch " << b;
        passing.clear();
    }
    ExpectTableAndAnswers(f, ids);
    for (auto& p : players)
        EXPECT_EQ(p->Ask("ISSTARTED"), "06 YES");
    EXPECT_TRUE(WaitUntil([&] { return f.Server->Transport().ConnectionCount() == players.size(); }, 10000))
        << f.Server->Transport().ConnectionCount() << " connections left";
}

} // namespace

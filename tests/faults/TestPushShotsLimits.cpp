// A subscriber that rolls the balls itself and stops reading: its ball
// lines are dropped past the bound like any event line, and after 39 the
// whole ball table puts its copy right again.
#include "FaultServer.h"
#include "RawConnection.h"
#include "U_Balllauf.h"
#include "U_Ballzeile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

TEST(PushShotsLimits, StalledRollerGetsTheWholeBallTableBack) {
    TServer::TLimits limits;
    limits.StallTimeoutMs = 0; // the test decides how long it does not read
    TFaultServer f(limits);
    TRawConnection slow(f.Port(), 4096);
    ASSERT_TRUE(slow.SendAll("HELLO 1.0\r\nSUBSCRIBE Zoe\r\nPUSHSHOTS\r\n"));
    TPeerId slowId = NoPeer;
    ASSERT_TRUE(WaitUntil([&] {
        f.Server->Abo().ForEach([&](TPeerId Peer) { slowId = Peer; });
        return slowId != NoPeer && f.Server->Abo().WantsShots(slowId);
    }));
    std::vector<std::unique_ptr<TLine>> players;
    for (int i = 0; i < 100; ++i) {
        players.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
        players.back()->Ask("JOIN Spieler" + std::to_string(i));
    }
    players[0]->Ask("START");
    const auto shoot = [&] {
        for (int i = 0; i < 100; ++i)
            if (f.Server->Player(i + 1).CanShoot)
                players[std::size_t(i)]->Ask("SHOT 100 " + std::to_string(i % 40 - 20));
    };
    // Ball lines are short: it takes a while to fill the kernel's buffers.
    const int steps = 1500;
    for (int step = 0; step < steps; ++step) {
        shoot();
        f.Server->MoveBalls();
        // Long after the kernel's buffers filled every player says something:
        // 20 KB of event lines, more than may wait.
        if (step == steps - 20)
            for (auto& p : players)
                p->Ask("CHAT " + std::string(190, 'c'));
        Settle(0);
    }
    EXPECT_LE(f.Server->Transport().Unsent(slowId), TAbo::EventBacklog + 4096);

    // Reading again, the balls still rolling: the copy from the lines alone.
    TBallLauf lauf;
    lauf.SetCourse(f.Server->Course());
    int refreshes = 0;
    std::string line;
    for (int i = 0; i < 80; ++i) {
        while (slow.NextLine(line, 20)) {
            if (line == "39 REFRESH") {
                ++refreshes;
                lauf.Clear();
            } else if (const auto ball = ReadBallLine(line)) {
                lauf.Take(*ball);
            }
        }
        if (i < 40)
            shoot();
        f.Server->MoveBalls();
    }
    while (slow.NextLine(line, 50))
        if (const auto ball = ReadBallLine(line))
            lauf.Take(*ball);
    lauf.AdvanceTo(f.Server->Abo().StepNumber());
    EXPECT_GE(refreshes, 1);
    for (int slot = 1; slot <= 100; ++slot) {
        const TPlayer& p = f.Server->Player(slot);
        ASSERT_TRUE(lauf.Seated(slot)) << slot;
        const TBall& b = lauf.Ball(slot);
        EXPECT_TRUE(SameBits(b.Pos.X, p.Pos.X) && SameBits(b.Pos.Y, p.Pos.Y))
            << "slot " << slot << ": " << b.Pos.X << "," << b.Pos.Y << " against " << p.Pos.X << ","
            << p.Pos.Y;
        EXPECT_EQ(b.Rolling(), p.Rolling()) << slot;
    }
}

} // namespace

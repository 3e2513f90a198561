// The client's game state against the real server core on a loopback port:
// whole exchanges, from the greeting to a shot that comes back, and the
// session's way back to the login panel.
#include "RecordedGame.h"
#include "TestNet.h"
#include "TestServer.h"
#include "U_Sitzung.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using P = TPuttpartie;

namespace {

// The server on a 200 x 100 course; both programs read "test.bmp" from the
// working directory, which is the server's temp dir for the test.
struct TPuttpartieServer : ::testing::Test {
    static TServerFixture::TOptions Options() {
        TServerFixture::TOptions options;
        options.Course = ClientCourse(200, 100);
        return options;
    }
    TServerFixture S{Options()};
    TWorkingDir Cd{S.Dir.path()};

    std::unique_ptr<TRecordedGame> Connect() {
        auto game = std::make_unique<TRecordedGame>("127.0.0.1", S.Port());
        EXPECT_TRUE(WaitUntil([&] { return (*game)->IsConnected(); }));
        return game;
    }
    // Sends a request and waits for its reply and the state it leads to.
    static bool Exchange(TRecordedGame& Game, const std::function<void(P&)>& Request, P::TState State) {
        Request(*Game);
        return WaitUntil([&] { return Game->GetOutstanding() == 0 && Game->GetState() == State; });
    }
    static void Join(TRecordedGame& Game, const std::string& Nickname) {
        ASSERT_TRUE(Exchange(
            Game, [](P& g) { g.SendHello(); }, P::StGreeted));
        ASSERT_TRUE(Exchange(
            Game, [&](P& g) { g.SendJoin(Nickname); }, P::StWaiting));
    }
};

} // namespace

TEST_F(TPuttpartieServer, GreetJoinWaitAndStart) {
    auto beta = Connect();
    Join(*beta, "Beta");
    EXPECT_EQ((*beta)->GetColor(), "clBlue"); // slot 1
    EXPECT_EQ((*beta)->GetCourseFile(), "test.bmp");
    EXPECT_EQ((*beta)->GetCourse().Width(), 200);
    EXPECT_EQ((*beta)->GetCourse().Height(), 100);

    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestIsStarted(); }, P::StWaiting)); // "55 NO"
    auto gamma = Connect();
    Join(*gamma, "Gamma");
    EXPECT_EQ((*gamma)->GetColor(), "clYellow");

    (*beta)->RequestPlayers();
    EXPECT_EQ((*beta)->GetOutstanding(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return (*beta)->GetOutstanding() == 0; }));
    EXPECT_EQ((*beta)->GetPlayerCount(), 2);
    EXPECT_EQ((*beta)->GetOwnIndex(), 1);
    EXPECT_EQ((*beta)->GetPlayer(2).Name, "Gamma");

    ASSERT_TRUE(Exchange(
        *gamma, [](P& g) { g.SendStart(); }, P::StGame));
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestIsStarted(); }, P::StGame)); // "06 YES"
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestColors(); }, P::StGame));
    EXPECT_EQ((*beta)->GetPlayer(1).Color, 0x0000FFu);
    EXPECT_EQ((*beta)->GetPlayer(2).Color, 0xFFFF00u);

    auto late = Connect();
    ASSERT_TRUE(Exchange(
        *late, [](P& g) { g.SendHello(); }, P::StGreeted));
    // A late JOIN is accepted: the old flow goes through the waiting room,
    // whose ISSTARTED takes it into the running game.
    ASSERT_TRUE(Exchange(
        *late, [](P& g) { g.SendJoin("Spaet"); }, P::StWaiting));
    EXPECT_EQ((*late)->GetColor(), "clLime"); // slot 3
    ASSERT_TRUE(Exchange(
        *late, [](P& g) { g.RequestIsStarted(); }, P::StGame));

    for (auto* game : {beta.get(), gamma.get(), late.get()})
        EXPECT_EQ(game->Errors, std::vector<std::string>{});
}

TEST_F(TPuttpartieServer, UnknownReplyEndsTheWait) {
    auto beta = Connect();
    Join(*beta, "Beta");
    (*beta)->Send("GETMAP"); // "02 test.bmp": no request operation waits for it
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestIsStarted(); }, P::StWaiting));
    // The "02" reply came first, so it answered ISSTARTED and ended it; the
    // "55 NO" after it answers nothing.
    ASSERT_EQ(beta->Errors.size(), 1u);
    EXPECT_NE(beta->Errors[0].find("02 test.bmp"), std::string::npos) << beta->Errors[0];
}

// From HELLO to a shot, the ball rolling to rest and the right to shoot back.
TEST_F(TPuttpartieServer, ShotComesBackAfterTheBallStops) {
    auto beta = Connect();
    Join(*beta, "Beta");
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.SendStart(); }, P::StGame));
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestPlayers(); }, P::StGame));
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestCanShoot(); }, P::StGame));
    ASSERT_TRUE((*beta)->GetCanShoot());
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestPositions(); }, P::StGame));
    const TBallPos start = (*beta)->GetOwnPos();
    EXPECT_EQ(start.X, 5.0);
    EXPECT_EQ(start.Y, 5.0);

    ASSERT_TRUE(Exchange(
        *beta,
        [](P& g) {
            g.SendShot({50, 0});
        },
        P::StGame)); // "00 OK"
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestCanShoot(); }, P::StGame));
    EXPECT_FALSE((*beta)->GetCanShoot());

    int steps = 0;
    while (!(*beta)->GetCanShoot() && steps < 5000) {
        S.Server->MoveBalls();
        ++steps;
        ASSERT_TRUE(Exchange(
            *beta, [](P& g) { g.RequestCanShoot(); }, P::StGame));
    }
    ASSERT_TRUE((*beta)->GetCanShoot()) << "the ball never came to rest";

    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestPositions(); }, P::StGame));
    EXPECT_GT((*beta)->GetOwnPos().X, start.X);
    ASSERT_TRUE(Exchange(
        *beta, [](P& g) { g.RequestShots(); }, P::StGame));
    EXPECT_EQ((*beta)->GetOwnPlayer().Shots, 1);
    EXPECT_EQ(beta->Errors, std::vector<std::string>{});
}

namespace {

// Rule: a course that cannot be loaded is told once, the connection closed and
// the login panel shown again, so the server frees the slot; in the waiting
// room and in a running round alike.
TEST(SitzungServer, CourseThatFailsToLoadReturnsToLoginAndFreesTheSlot) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "round running" : "waiting room");
        TServerFixture::TOptions options;
        options.Course = HoleCourse();
        TServerFixture s(options);
        QTemporaryDir empty; // the client's working directory holds no course
        TWorkingDir cd(empty.path());
        TTestConnection bert(s.Port());
        EXPECT_EQ(bert.Ask("JOIN Bert"), "01 clBlue test.bmp");
        if (running) {
            EXPECT_EQ(bert.Ask("START"), "00 OK");
        }

        std::vector<std::string> told;
        std::vector<TSitzung::TPhase> phases;
        TSitzung session(
            {},
            [](const std::string& Host, std::uint16_t Port) {
                return std::make_unique<TPuttpartie>(Host, Port);
            },
            [] { return std::int64_t(QDateTime::currentMSecsSinceEpoch()); });
        session.OnMessage = [&](const std::string& Message) { told.push_back(Message); };
        session.OnPhase = [&](TSitzung::TPhase Phase) { phases.push_back(Phase); };
        session.Connect("127.0.0.1:" + std::to_string(s.Port()));
        ASSERT_TRUE(WaitUntil([&] { return session.Game() && session.Game()->IsConnected(); }));
        session.Join("Anna");
        ASSERT_TRUE(WaitUntil([&] {
            session.OnTick();
            return session.GetPhase() == TSitzung::TPhase::Login;
        }));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("test.bmp"), std::string::npos) << told[0];
        EXPECT_EQ(std::count(phases.begin(), phases.end(), TSitzung::TPhase::Login), 1);
        EXPECT_TRUE(WaitUntil([&] { return bert.Ask("GETPLAYERS") == "04 Bert"; }));
        EXPECT_EQ(s.Server->FindByName("Anna"), TPuttzentrale::NoSlot);
        // Nothing more is told later.
        for (int i = 0; i < 10; ++i)
            session.OnTick();
        EXPECT_EQ(told.size(), 1u);
    }
}

} // namespace

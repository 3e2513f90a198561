// A client whose server goes away in the middle of a game: it reports the
// lost link once, nothing waits for ever, and nothing crashes.
#include "FaultServer.h"
#include "RawConnection.h"

#include "U_Puttpartie.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using P = TPuttpartie;

// A client with its link changes and errors recorded, in a directory that
// holds the course, so that the JOIN reply loads.
struct TPlayingClient {
    std::vector<TClient::TLink> Links; // GetLink() at every OnLinkChanged
    std::vector<std::string> Errors;
    std::unique_ptr<P> Game;

    TPlayingClient(std::uint16_t Port, const std::string& CourseDir) {
        Game = std::make_unique<P>("127.0.0.1", Port);
        Game->SetCourseFallbackDir(CourseDir);
        Game->OnLinkChanged = [this] { Links.push_back(Game->GetLink()); };
        Game->OnError = [this](const std::string& Message) { Errors.push_back(Message); };
    }

    bool WaitState(P::TState State) {
        return WaitUntil([&] {
            return (Game->GetState() == State && Game->GetOutstanding() == 0) || !Game->IsConnected();
        });
    }

    // HELLO, JOIN and START, then one exchange in the game.
    void PlayUntilInGame(const std::string& Name) {
        ASSERT_TRUE(WaitUntil([&] { return Game->IsConnected(); }));
        Game->SendHello();
        ASSERT_TRUE(WaitState(P::StGreeted));
        Game->SendJoin(Name);
        ASSERT_TRUE(WaitState(P::StWaiting));
        ASSERT_EQ(Game->GetState(), P::StWaiting);
        Game->SendStart();
        ASSERT_TRUE(WaitState(P::StGame));
        Game->RequestPositions();
        ASSERT_TRUE(WaitState(P::StGame));
        ASSERT_EQ(Game->GetState(), P::StGame);
    }

    // The loss is seen and told once; requests after it are dropped quietly.
    void ExpectLost() {
        EXPECT_TRUE(WaitUntil([&] { return Game->GetLink() == TClient::TLink::Lost; }));
        const std::vector<TClient::TLink> want = {TClient::TLink::Connected, TClient::TLink::Lost};
        EXPECT_EQ(Links, want);
        EXPECT_FALSE(Game->GetLinkMessage().empty());
        Game->RequestCanShoot();
        Game->RequestPositions();
        Game->SendShot(TBallPos{1, 1});
        Settle(100);
        EXPECT_EQ(Links, want);
        EXPECT_EQ(Game->GetState(), P::StGame);
    }
};

TEST(ClientFaults, ServerResetInTheMiddleOfAGame) {
    // Reset while a request is outstanding, and while none is.
    for (const bool outstanding : {true, false}) {
        SCOPED_TRACE(outstanding ? "request outstanding" : "nothing outstanding");
        auto f = std::make_unique<TFaultServer>();
        TPlayingClient client(f->Port(), f->Dir.path().toStdString());
        client.PlayUntilInGame("Anna");
        if (outstanding)
            client.Game->RequestCanShoot(); // sent; the server goes before it reads it
        f.reset();
        client.ExpectLost();
    }
}

TEST(ClientFaults, ServerKilledInTheMiddleOfAGame) {
    QTemporaryDir dir;
    FaultCourse().save(dir.filePath("test.bmp"), "BMP");
    QProcess server;
    server.setWorkingDirectory(dir.path());
    const quint16 port = FreePort();
    server.start(PUTTZENTRALE_BIN, {"--headless", "--port", QString::number(port)});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return server.canReadLine(); }));

    TPlayingClient client(port, dir.path().toStdString());
    TPlayingClient other(port, dir.path().toStdString());
    client.PlayUntilInGame("Anna");
    ASSERT_TRUE(WaitUntil([&] { return other.Game->IsConnected(); }));
    client.Game->SendShot(TBallPos{40, -10});
    ASSERT_TRUE(client.WaitState(P::StGame));
    client.Game->RequestCanShoot();
    other.Game->SendHello(); // the other is still greeting
    ::kill(pid_t(server.processId()), SIGKILL);
    ASSERT_TRUE(server.waitForFinished(15000));

    client.ExpectLost();
    EXPECT_TRUE(WaitUntil([&] { return other.Game->GetLink() == TClient::TLink::Lost; }));
    EXPECT_LE(other.Game->GetState(), P::StGreeted); // its greeting may or may not have been answered
}

// A server that accepts, reads the greeting and then resets: the client must
// not take the reset for a reply.
TEST(ClientFaults, ResetBeforeTheReplyIsNoReply) {
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    TPlayingClient client(fake.serverPort(), "");
    ASSERT_TRUE(WaitUntil([&] { return fake.hasPendingConnections(); }));
    QTcpSocket* peer = fake.nextPendingConnection();
    ASSERT_TRUE(WaitUntil([&] { return client.Game->IsConnected(); }));
    client.Game->SendHello();
    ASSERT_TRUE(WaitUntil([&] { return peer->canReadLine(); }));
    peer->write("00 O"); // half a reply, then the reset
    peer->flush();
    Settle(50);
    ResetSocket(*peer);
    EXPECT_TRUE(WaitUntil([&] { return client.Game->GetLink() == TClient::TLink::Lost; }));
    EXPECT_EQ(client.Game->GetState(), P::StInitial);
    EXPECT_TRUE(client.Errors.empty()) << client.Errors.front();
    delete peer;
}

} // namespace

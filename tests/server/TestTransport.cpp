// The server over real loopback connections: framing, peers, losses, load.
#include "TestNet.h"
#include "TestServer.h"
#include "U_Lebenszeichen.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a running server with its own line protocol and checks the exact replies, the player
// slots and the log. Most cases go through loopback sockets; the time-out cases hand chunks
// straight to Receive and move a clock variable, so no real time passes. Each test builds its own
// fixture, so slots, colours and log start fresh. A fixture built with false leaves it to the test
// to set limits first and then call Listen or Attach. Effects the server reaches only after a
// socket event are awaited with WaitUntil, not read at once. Slots are counted from 1 to
// MaxPlayers.
int OccupiedSlots(const TPuttzentrale& Server) {
    int n = 0;
    for (int i = 1; i <= MaxPlayers; ++i)
        n += Server.Player(i).Occupied();
    return n;
}

TEST(Transport, FramingJoinsSplitLinesAndSplitsJoinedOnes) {
    TServerFixture f;
    TTestConnection c(f.Port());
    ASSERT_TRUE(c.Connected());
    std::string line;

    c.SendRaw("HEL");
    EXPECT_TRUE(c.Silent(150)); // a chunk without a line end is no line
    // A lone CR does not end the line. The reply to "HELLO 1.0" comes only once the LF arrives in
    // a third write.
    c.SendRaw("LO 1.0\r");
    EXPECT_TRUE(c.Silent(150));
    c.SendRaw("\n");
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "00 OK");

    // One write carries three whole lines and the start of a fourth. The replies must come in
    // request order, GETPLAYERS shows that a bare LF is enough, and "GETM" has to stay buffered
    // until "AP" completes it.
    c.SendRaw("JOIN Anna\r\nGETPLAYERS\nISSTARTED\r\nGETM");
    for (const char* want : {"01 clBlue test.bmp", "04 Anna", "55 NO"}) {
        ASSERT_TRUE(c.NextLine(line));
        EXPECT_EQ(line, want);
    }
    c.SendRaw("AP\n");
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "02 test.bmp");

    // Replies end with CR LF whatever the request ended with.
    c.SendRaw("ISFINISHED\n");
    // "06 YES" and CR LF make 8 bytes. The raw bytes are read here so that the line end itself can
    // be compared.
    ASSERT_TRUE(WaitUntil([&] { return c.Socket().bytesAvailable() >= 8; }));
    EXPECT_EQ(c.Socket().readAll().toStdString(), "06 YES\r\n");
}

TEST(Transport, OverlongLineClosesTheConnectionAndIsLogged) {
    TServerFixture f;
    TTestConnection bad(f.Port()), good(f.Port());
    ASSERT_EQ(good.Ask("JOIN Gut"), "01 clBlue test.bmp");
    ASSERT_EQ(bad.Ask("JOIN Boese"), "01 clYellow test.bmp");
    const std::string badId = bad.Id();
    // No line end is sent, so the server has to act on the length of the unfinished line alone.
    bad.SendRaw(std::string(5000, 'x'));
    EXPECT_TRUE(bad.WaitClosed());
    // Two players had joined; only the slot of the closed connection may become free, and the
    // other player must still be served.
    EXPECT_TRUE(WaitUntil([&] { return OccupiedSlots(*f.Server) == 1; }));
    EXPECT_EQ(good.Ask("GETPLAYERS"), "04 Gut");
    EXPECT_TRUE(f.Log.HasErrorFor(badId));
}

TEST(Transport, LineOfExactlyTheLimitIsAnswered) {
    TServerFixture f;
    TTestConnection c(f.Port());
    // The reply 98 shows that a line of MaxLine characters still reaches command handling, so the
    // line end does not count towards the limit. The next request proves that the connection
    // survived.
    EXPECT_EQ(c.Ask(std::string(TServer::MaxLine, 'x')), "98 UNKNOWN-COMMAND");
    EXPECT_EQ(c.Ask("ISSTARTED"), "55 NO");
}

TEST(Transport, PeersFromOneAddressAreToldApartByPort) {
    TServerFixture f;
    TTestConnection a(f.Port()), b(f.Port());
    EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
    EXPECT_EQ(b.Ask("JOIN Bert"), "01 clYellow test.bmp");
    // Both peers come from the loopback address, so only the port in the id separates slot 1 from
    // slot 2.
    EXPECT_EQ(f.Server->Player(1).Id, a.Id());
    EXPECT_EQ(f.Server->Player(2).Id, b.Id());
    b.Send("START");
    std::string line;
    ASSERT_TRUE(b.NextLine(line));
    EXPECT_EQ(line, "00 OK");
    EXPECT_TRUE(a.Silent(100));
    // After Anna's shot the two peers get opposite answers to CANSHOOT. Matching peers by address
    // alone would give both the same one.
    EXPECT_EQ(a.Ask("SHOT 100 0"), "00 OK");
    EXPECT_EQ(b.Ask("CANSHOOT"), "06 YES");
    EXPECT_EQ(a.Ask("CANSHOOT"), "55 NO");
}

TEST(Transport, AnyLossOfAConnectionFreesItsSlot) {
    TServerFixture f;
    TTestConnection stays(f.Port()), closes(f.Port()), resets(f.Port());
    stays.Ask("JOIN Bleibt");
    closes.Ask("JOIN Geht");
    resets.Ask("JOIN Bricht");
    // Each Ask has already waited for its JOIN reply, so the count can be read without waiting.
    ASSERT_EQ(OccupiedSlots(*f.Server), 3);
    // Two kinds of loss: disconnectFromHost closes in order after writing pending data, abort
    // drops the connection at once.
    closes.Socket().disconnectFromHost();
    resets.Socket().abort();
    EXPECT_TRUE(WaitUntil([&] { return OccupiedSlots(*f.Server) == 1; }));
    EXPECT_EQ(stays.Ask("GETPLAYERS"), "04 Bleibt");
    EXPECT_TRUE(WaitUntil([&] { return f.Server->Transport().ConnectionCount() == 1; }));
}

// Rule: a peer that vanished without closing is found by TCP's probes,
// also one that only listens to pushes and so has no idle time-out.
TEST(Transport, AcceptedConnectionsProbeTheirPeer) {
    TServerFixture f;
    TTestConnection c(f.Port());
    ASSERT_EQ(c.Ask("ISSTARTED"), "55 NO"); // accepted and served
    const std::string probes = "on " + std::to_string(Lebenszeichen::IdleSeconds) + " " +
                               std::to_string(Lebenszeichen::IntervalSeconds) + " " +
                               std::to_string(Lebenszeichen::Probes);
    // The order of the ports picks the end that is inspected: server port first for the accepted
    // socket, client port first for the test's own.
    EXPECT_EQ(KeepaliveOf(f.Port(), c.LocalPort()), probes);
    EXPECT_EQ(KeepaliveOf(c.LocalPort(), f.Port()), "off") << "the test's own end is a plain socket";
}

// Corks nest: lines sent under two corks leave only at the outer Uncork, so
// a catch-up of several steps (each step corks its own lines) goes out in one write.
TEST(Transport, NestedCorksHoldLinesUntilTheOuterUncork) {
    TServerFixture f;
    TTestConnection c(f.Port());
    // A client counts as connected before the server has accepted it. Waiting for this reply makes
    // sure that Peers() already holds the peer.
    ASSERT_EQ(c.Ask("HELLO 1.0"), "00 OK");
    ASSERT_EQ(f.Server->Transport().Peers().size(), 1u);
    const TPeerId peer = f.Server->Transport().Peers().front();
    TServer& transport = f.Server->Transport();
    // The depth goes to 2, the first Uncork lowers it to 1, and "30 2" is then still held. Only
    // the second Uncork reaches 0 and releases both lines in the order they were sent.
    transport.Cork();
    transport.Cork();
    transport.Send(peer, "30 1");
    transport.Uncork();
    transport.Send(peer, "30 2");
    EXPECT_TRUE(c.Silent(150));
    transport.Uncork();
    std::string line;
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "30 1");
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "30 2");
    // Uncorked, a line goes at once.
    transport.Send(peer, "30 3");
    ASSERT_TRUE(c.NextLine(line));
    EXPECT_EQ(line, "30 3");
}

TEST(Transport, HundredClientsAtOnceAreAllAnswered) {
    TServerFixture f;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // No connect is waited for inside the loop, so the hundred attempts overlap.
    for (int i = 0; i < 100; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, f.Port());
    }
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& s : sockets)
            if (s->state() != QAbstractSocket::ConnectedState)
                return false;
        return true;
    }));
    for (int i = 0; i < 100; ++i) {
        const std::string join = "JOIN p" + std::to_string(i) + "\r\n";
        sockets[std::size_t(i)]->write(join.data(), qint64(join.size()));
    }
    // canReadLine holds only when a full line is buffered, so the readLine calls below cannot
    // return half a reply.
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& s : sockets)
            if (!s->canReadLine())
                return false;
        return true;
    }));
    // Only the code is compared, because the colour after it differs from player to player.
    for (auto& s : sockets)
        EXPECT_EQ(s->readLine().left(3).toStdString(), "01 ");
    EXPECT_EQ(OccupiedSlots(*f.Server), 100);
}

TEST(Transport, DestroyingTheServerClosesEveryConnection) {
    auto f = std::make_unique<TServerFixture>();
    TTestConnection a(f->Port()), b(f->Port());
    a.Ask("JOIN Anna");
    // Only the server goes; the fixture and both clients live on. One client has joined and one
    // has not, so both kinds of connection are covered.
    f->Server.reset();
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
}

TEST(Transport, StartFailsCleanly) {
    TServerFixture running;
    TRecordingLog log;
    TPuttzentrale::TOptions taken;
    // The course is one that the running server has loaded, which leaves the occupied port as the
    // cause of the failure.
    taken.Port = running.Port();
    taken.CoursePath = running.CoursePath;
    EXPECT_THROW(TPuttzentrale(&log, taken), TServerError);

    // A missing course gives up the port again.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe must close before the server is built, or
    // the start would fail on the port with another exception than the expected TCourseError.
    ASSERT_TRUE(probe.listen(QHostAddress::AnyIPv4, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    TPuttzentrale::TOptions missing;
    missing.Port = port;
    missing.CoursePath = running.Dir.filePath("fehlt.bmp").toStdString();
    try {
        TPuttzentrale server(&log, missing);
        ADD_FAILURE() << "loaded a missing course";
    } catch (const TCourseError& e) {
        EXPECT_NE(std::string(e.what()).find("fehlt.bmp"), std::string::npos) << e.what();
    }
    // Listening succeeds only if the failed start left nothing bound to this port.
    EXPECT_TRUE(probe.listen(QHostAddress::AnyIPv4, port));
    // Neither failed start writes to the log; the exception alone carries the error.
    EXPECT_TRUE(log.Lines.empty());
}

// Time-outs on an injected clock, without waiting: each closes exactly when
// its time is up, with one log line naming the peer and the reason, and
// nothing else times out.
TEST(Transport, TimeOutsCloseOnTheirClock) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Sent; // in-process chunks at time 0
        std::int64_t Due;              // ms after which the peer goes
        const char* Reason;
    };
    // Each case runs into a different limit. HELLO without JOIN lasts the full 3000 ms, the half
    // line "GETPLA" goes at 1000 although the idle limit is 2000, and a joined peer with no
    // unfinished line goes at 2000.
    const TCase cases[] = {
        {"never joins", {"HELLO 1.0\r\n"}, 3000, "nicht beigetreten innerhalb von 3 s"},
        {"unfinished line", {"JOIN Anna\r\nGETPLA"}, 1000, "Zeile seit 1 s unvollständig"},
        {"silent player", {"JOIN Anna\r\n"}, 2000, "Spieler seit 2 s still"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerFixture f(false);
        std::int64_t now = 0;
        TServer::TLimits limits;
        limits.JoinTimeoutMs = 3000;
        limits.LineTimeoutMs = 1000;
        limits.IdleTimeoutMs = 2000;
        // Limits and clock are set before Attach, so the peer's times count from 0 on the injected
        // clock.
        f.Server->Transport().SetLimits(limits);
        f.Server->Transport().SetClock([&] { return now; });
        // Attach makes a peer without a socket: an address, a port and a callback that receives
        // the server's output. This one drops it.
        const TPeerId peer = f.Server->Transport().Attach("10.0.0.1", 4000, [](std::string_view) {});
        for (const auto& chunk : c.Sent)
            f.Server->Transport().Receive(peer, chunk);
        // A polling player and a joined peer that talks keep their connections.
        std::string reply;
        const TPeerId player =
            f.Server->Transport().Attach("10.0.0.2", 4000, [&](std::string_view b) { reply.assign(b); });
        f.Server->Transport().Receive(player, "JOIN Bea\r\n");
        // One millisecond before the limit both peers must survive the sweep. Bea's poll also
        // renews her idle time: in the last case she polls at 1999, so at 2000 she has been idle
        // for 1 ms and the silent player for 2000.
        now = c.Due - 1;
        f.Server->Transport().Receive(player, "CANSHOOT\r\n");
        f.Server->Transport().Sweep();
        EXPECT_EQ(f.Server->Transport().ConnectionCount(), 2u);
        // The limit is inclusive: a peer goes when the elapsed time equals it, not one millisecond
        // later.
        now = c.Due;
        f.Server->Transport().Sweep();
        EXPECT_EQ(f.Server->Transport().ConnectionCount(), 1u);
        EXPECT_TRUE(f.Log.Contains("Fehler bei 10.0.0.1:4000: " + std::string(c.Reason) +
                                   ", Verbindung geschlossen"));
        // Cleared so that an earlier reply cannot pass for the answer to GETMAP, which proves that
        // Bea is the one left.
        reply.clear();
        f.Server->Transport().Receive(player, "GETMAP\r\n");
        EXPECT_EQ(reply, "02 test.bmp\r\n");
    }
}

TEST(Transport, ZeroTurnsEachTimeOutOff) {
    TServerFixture f(false);
    std::int64_t now = 0;
    TServer::TLimits limits;
    limits.JoinTimeoutMs = limits.LineTimeoutMs = limits.IdleTimeoutMs = 0;
    f.Server->Transport().SetLimits(limits);
    f.Server->Transport().SetClock([&] { return now; });
    const TPeerId idle = f.Server->Transport().Attach("10.0.0.1", 4000, [](std::string_view) {});
    // This peer never joins and leaves a line unfinished, so it would meet the join and line
    // limits; Bea below would meet the idle limit.
    f.Server->Transport().Receive(idle, "GETPLA");
    const TPeerId player = f.Server->Transport().Attach("10.0.0.2", 4000, [](std::string_view) {});
    f.Server->Transport().Receive(player, "JOIN Bea\r\n");
    // One year is 31,536,000,000 ms, more than 32 bits hold, hence the LL on the first factor.
    now = 1000LL * 86400 * 365;
    f.Server->Transport().Sweep();
    EXPECT_EQ(f.Server->Transport().ConnectionCount(), 2u);
}

// The cap makes room by closing the oldest connection without a player;
// with players only, the newcomer is told "51 SERVER FULL" and closed.
TEST(Transport, CapClosesTheOldestWithoutAPlayerThenRefuses) {
    TServerFixture f(false);
    TServer::TLimits limits;
    limits.MaxConnections = 3;
    f.Server->Transport().SetLimits(limits);
    f.Server->Transport().Listen(0);
    // The order of connecting sets the age. The first connection is older than "oldest" but gets a
    // player and so is passed over.
    TTestConnection player(f.Port()), oldest(f.Port()), younger(f.Port());
    ASSERT_EQ(player.Ask("JOIN Anna"), "01 clBlue test.bmp");
    ASSERT_EQ(oldest.Ask("HELLO 1.0"), "00 OK");
    ASSERT_EQ(younger.Ask("HELLO 1.0"), "00 OK");

    // The fourth connection exceeds the cap of 3. Closing "oldest" brings the count back to Anna,
    // the younger one and the newcomer.
    TTestConnection newcomer(f.Port());
    EXPECT_TRUE(oldest.WaitClosed());
    // After these two joins all three connections have players, so the next newcomer finds none
    // that may be closed.
    EXPECT_EQ(newcomer.Ask("JOIN Bea"), "01 clYellow test.bmp");
    EXPECT_EQ(younger.Ask("JOIN Cleo"), "01 clLime test.bmp");
    EXPECT_TRUE(f.Log.Contains(
        "Verbindungsgrenze erreicht, älteste Verbindung ohne Spieler geschlossen (127.0.0.1)"));

    TTestConnection refused(f.Port());
    std::string line;
    // The refusal arrives unasked; the client has sent nothing.
    ASSERT_TRUE(refused.NextLine(line));
    EXPECT_EQ(line, "51 SERVER FULL");
    EXPECT_TRUE(refused.WaitClosed());
    EXPECT_EQ(player.Ask("GETPLAYERS"), "04 Anna Bea Cleo");
    EXPECT_EQ(f.Server->Transport().ConnectionCount(), 3u);
}

} // namespace

namespace {

// Tries to bind a port on ::1 and gives it up again when the probe goes out of scope.
bool HasIPv6Loopback() {
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHostIPv6), 0);
}

// Without --listen one socket takes both families; an IPv4 peer reads as IPv4.
TEST(Transport, IPv6AndIPv4ClientsPlayOnOneServer) {
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    TServerFixture f;
    EXPECT_EQ(f.Server->Transport().ListenReport(),
              "Hört auf [::]:" + std::to_string(f.Port()) + " (IPv6 und IPv4)");
    TTestConnection six(f.Port(), "::1"), four(f.Port(), "127.0.0.1");
    ASSERT_TRUE(six.Connected());
    ASSERT_TRUE(four.Connected());
    EXPECT_EQ(six.Ask("JOIN Anna"), "01 clBlue test.bmp");
    EXPECT_EQ(four.Ask("JOIN Bea"), "01 clYellow test.bmp");
    EXPECT_EQ(six.Ask("GETPLAYERS"), "04 Anna Bea");
    EXPECT_TRUE(f.Log.Contains("JOIN Anna from " + six.Id()));
    // rfind with position 0 tests for a prefix. The brackets keep the port apart from the colons
    // of the IPv6 address.
    EXPECT_EQ(six.Id().rfind("[::1]:", 0), 0u);
    EXPECT_TRUE(f.Log.Contains("JOIN Bea from " + four.Id()));
    EXPECT_EQ(f.Server->Player(1).Id, six.Id());
}

// --listen on one address answers there and nowhere else.
TEST(Transport, ListenOnOneAddressRefusesTheOther) {
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    struct TCase {
        const char* Listen;
        const char* Answers;
        const char* Refuses;
    };
    // An IPv6 address may be given bare or in brackets; both forms must listen on the same
    // address.
    for (const TCase& c : {TCase{"::1", "::1", "127.0.0.1"}, TCase{"[::1]", "::1", "127.0.0.1"},
                           TCase{"127.0.0.1", "127.0.0.1", "::1"}}) {
        SCOPED_TRACE(c.Listen);
        TServerFixture f(false);
        f.Server->Transport().Listen(0, {c.Listen});
        TTestConnection ok(f.Port(), c.Answers);
        EXPECT_EQ(ok.Ask("GETMAP"), "02 test.bmp");
        // The same port is tried on the other family's loopback, so a socket bound to all
        // addresses would fail here.
        EXPECT_FALSE(Accepts(c.Refuses, f.Port()));
    }
    TServerFixture f(false);
    try {
        // Names are not resolved: even "localhost" must throw, and the message repeats the text as
        // given.
        f.Server->Transport().Listen(0, {"localhost"});
        ADD_FAILURE() << "a host name is no address";
    } catch (const TServerError& e) {
        EXPECT_STREQ(e.what(), "„localhost“ ist keine IPv4- oder IPv6-Adresse");
    }
}

} // namespace

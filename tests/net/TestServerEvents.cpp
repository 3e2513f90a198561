// The transport's events as its owner sees them, driven through the
// in-process twin: no game, no socket.
#include "U_Server.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records every event as "<kind> <peer name>[: text]" and answers each line with "ok".
class TRecorder : public TServerEvents {
public:
    // The server reads Now through this on each call, so a test moves time by assigning to it.
    // Server is declared last, so the fields its callbacks touch are built before it and destroyed
    // after it.
    TRecorder() {
        Server.SetClock([this] { return Now; });
    }

    void Connected(TPeerId Peer) override { Events.push_back("connected " + Server.Name(Peer)); }
    void LineReceived(TPeerId Peer, std::string_view Line) override {
        Events.push_back("line " + Server.Name(Peer) + ": " + std::string(Line));
        // Sends from inside the event, so the server must cope with a Send while it is still
        // handing out lines.
        Server.Send(Peer, "ok");
    }
    // The name must still resolve during this event; only after the drop does it become empty.
    void Dropped(TPeerId Peer) override { Events.push_back("dropped " + Server.Name(Peer)); }
    void Error(TPeerId Peer, std::string_view Message) override {
        Events.push_back("error " + Server.Name(Peer) + ": " + std::string(Message));
    }
    bool HoldsPlayer(TPeerId Peer) const override { return Players.count(Peer) != 0; }

    std::int64_t Now = 0;
    std::set<TPeerId> Players;
    std::vector<std::string> Events;
    TServer Server{*this};
};

TEST(ServerEvents, TwinReportsConnectLinesAndDrop) {
    TRecorder r;
    std::string out;
    const TPeerId a = r.Server.Attach("10.0.0.1", 7, [&](std::string_view b) { out.append(b); });
    // The first chunk ends in the middle of a line: "GET" waits in the connection until "MAP\n"
    // completes it as GETMAP.
    r.Server.Receive(a, "HELLO\r\nGET");
    r.Server.Receive(a, "MAP\n");
    EXPECT_EQ(r.Server.Address(a), "10.0.0.1");
    r.Server.Detach(a);
    const std::vector<std::string> expected = {"connected 10.0.0.1:7", "line 10.0.0.1:7: HELLO",
                                               "line 10.0.0.1:7: GETMAP", "dropped 10.0.0.1:7"};
    EXPECT_EQ(r.Events, expected);
    // One "ok" for each of the two lines; Send adds the CR LF itself.
    EXPECT_EQ(out, "ok\r\nok\r\n");
    EXPECT_FALSE(r.Server.Has(a));
    EXPECT_EQ(r.Server.Name(a), "") << "a gone id names nothing";
    r.Server.Receive(a, "HELLO\r\n"); // and is ignored
    r.Server.Send(a, "late");
    EXPECT_EQ(r.Events.size(), expected.size());
}

TEST(ServerEvents, IdsAreNeverReusedAndAStaleTwinIsReplaced) {
    TRecorder r;
    const TPeerId first = r.Server.Attach("10.0.0.1", 7, {});
    // Same address and port as the first, which is still attached. The expected events are
    // connected, dropped, connected: the old twin goes before the new one is announced, and the
    // count stays at 1.
    const TPeerId second = r.Server.Attach("10.0.0.1", 7, {});
    EXPECT_NE(first, second);
    EXPECT_NE(first, NoPeer);
    EXPECT_FALSE(r.Server.Has(first));
    EXPECT_EQ(r.Server.ConnectionCount(), 1u);
    EXPECT_EQ(r.Events.back(), "connected 10.0.0.1:7");
    EXPECT_EQ(r.Events[1], "dropped 10.0.0.1:7");
}

TEST(ServerEvents, OverlongLineIsAnErrorThenADrop) {
    TRecorder r;
    const TPeerId a = r.Server.Attach("10.0.0.1", 7, {});
    // No line end is sent: the length alone triggers the error, and no line event appears between
    // connect and error.
    r.Server.Receive(a, std::string(TServer::MaxLine + 2, 'x'));
    ASSERT_EQ(r.Events.size(), 3u);
    EXPECT_EQ(r.Events[1], "error 10.0.0.1:7: Zeile länger als 4096 Bytes, Verbindung geschlossen");
    EXPECT_EQ(r.Events[2], "dropped 10.0.0.1:7");
}

// The join time-out asks the owner who is a player; the owner may close too.
TEST(ServerEvents, HoldsPlayerDecidesWhoTimesOut) {
    TRecorder r;
    TLimits limits;
    limits.JoinTimeoutMs = 1000;
    // With 0 here the player, silent for the whole 1000 ms, still survives the sweep, so only the
    // join time-out is at work.
    limits.IdleTimeoutMs = 0;
    r.Server.SetLimits(limits);
    const TPeerId guest = r.Server.Attach("10.0.0.1", 7, {});
    const TPeerId player = r.Server.Attach("10.0.0.2", 7, {});
    const TPeerId closed = r.Server.Attach("10.0.0.3", 7, {});
    r.Players.insert(player);
    r.Server.Close(closed, "genug");
    // All three attached at 0, so exactly 1000 ms have passed: the limit is reached at equality,
    // not one step later.
    r.Now = 1000;
    r.Server.Sweep();
    EXPECT_FALSE(r.Server.Has(guest));
    EXPECT_TRUE(r.Server.Has(player));
    EXPECT_FALSE(r.Server.Has(closed));
    // The owner's own reason arrives through the same Error event as the server's time-out text.
    // Searching the list keeps the check independent of the order in which peers are closed.
    EXPECT_NE(std::find(r.Events.begin(), r.Events.end(), "error 10.0.0.3:7: genug"), r.Events.end());
    EXPECT_NE(std::find(r.Events.begin(), r.Events.end(),
                        "error 10.0.0.1:7: nicht beigetreten innerhalb von 1 s, Verbindung geschlossen"),
              r.Events.end());
}

} // namespace

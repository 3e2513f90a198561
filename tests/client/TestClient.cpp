// The client's line transport over real loopback sockets and as the
// in-process twin: framing, sending and the connection events.
#include "FakeServer.h"
#include "TestNet.h"
#include "U_Client.h"
#include "U_Lebenszeichen.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records lines and link events in one list, so their order shows.
class TRecorder : public TClient {
public:
    using TClient::TClient;
    std::vector<std::string> Log;
    std::vector<std::string> Lines;
    std::function<void(std::string_view)> OnLine;
    std::function<void()> OnEvent;

protected:
    void LineReceived(std::string_view Line) override {
        Lines.emplace_back(Line);
        Log.push_back("line " + std::string(Line));
        if (OnLine)
            OnLine(Line);
    }
    void ConnectionEstablished() override { Event("connected"); }
    void ConnectionFailed(const std::string& Message) override { Event("failed " + Message); }
    void ConnectionLost(const std::string& Message) override { Event("lost " + Message); }

private:
    void Event(const std::string& What) {
        Log.push_back(What);
        if (OnEvent)
            OnEvent();
    }
};

std::vector<std::string> Events(const std::vector<std::string>& Log) {
    std::vector<std::string> out;
    for (const auto& e : Log)
        if (e.rfind("line ", 0) != 0)
            out.push_back(e.substr(0, e.find(' ')));
    return out;
}

struct TConnected : ::testing::Test {
    TFakeServer Fake;
    std::unique_ptr<TRecorder> Client;

    void SetUp() override {
        Client = std::make_unique<TRecorder>("127.0.0.1", Fake.Port());
        ASSERT_TRUE(Fake.WaitClient());
        ASSERT_TRUE(WaitUntil([&] { return Client->IsConnected(); }));
    }
};

} // namespace

// Rule: a client that only watches learns from TCP's probes that the
// server vanished; the server sees nothing of them.
TEST_F(TConnected, TheConnectionProbesTheServer) {
    EXPECT_EQ(KeepaliveOf(0, Fake.Port()), "on " + std::to_string(Lebenszeichen::IdleSeconds) + " " +
                                               std::to_string(Lebenszeichen::IntervalSeconds) + " " +
                                               std::to_string(Lebenszeichen::Probes));
}

TEST(ClientTest, EmptyHostThrowsGermanError) {
    try {
        TRecorder client("", 3000);
        FAIL() << "no exception";
    } catch (const TClientError& e) {
        EXPECT_STREQ(e.what(), "Keine Serveradresse angegeben.");
    }
}

// Every complete line is handed on in order, whatever the chunks look like.
// The twin feeds each chunk as one read into the framing a socket read goes
// through, so every split happens as written, not as a pause may make it.
struct TFramingCase {
    const char* Name;
    std::vector<std::string> Chunks;
    std::vector<std::string> Lines;
};

class TFraming : public ::testing::TestWithParam<TFramingCase> {};

TEST_P(TFraming, HandsOnEveryCompleteLine) {
    TRecorder twin(TClient::TInProcess{}, [](std::string_view) {});
    twin.Establish();
    for (const std::string& chunk : GetParam().Chunks)
        twin.Receive(chunk);
    EXPECT_EQ(twin.Lines, GetParam().Lines);
    EXPECT_TRUE(twin.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, TFraming,
    ::testing::Values(
        TFramingCase{"SplitLine", {"04 Al", "pha Be", "ta\r\n"}, {"04 Alpha Beta"}},
        TFramingCase{"SeveralInOneChunk", {"00 OK\r\n06 YES\r\n55 NO\r\n"}, {"00 OK", "06 YES", "55 NO"}},
        TFramingCase{"LfOnly", {"00 OK\n06 YES\n"}, {"00 OK", "06 YES"}},
        TFramingCase{"CrLfAcrossChunks", {"00 OK\r", "\n06 YES\r\n"}, {"00 OK", "06 YES"}},
        TFramingCase{"LineAndHalf", {"00 OK\r\n06 ", "YES\r\n"}, {"00 OK", "06 YES"}},
        TFramingCase{"UnfinishedWaits", {"00 OK\r\n06 YES"}, {"00 OK"}},
        TFramingCase{"EmptyLines", {"\r\n\n"}, {"", ""}},
        TFramingCase{"InnerCrKept", {"04 A\rB\r\n"}, {"04 A\rB"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TConnected, LineOfExactlyMaxLengthIsAccepted) {
    Fake.SendRaw(std::string(TClient::MaxLine, 'x') + "\r\n00 OK\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Client->Lines.size() == 2; }, 10000));
    EXPECT_EQ(Client->Lines[0].size(), TClient::MaxLine);
    EXPECT_EQ(Client->Lines[1], "00 OK");
    EXPECT_TRUE(Client->IsConnected());
}

// A reply that never ends must not fill the memory: the connection closes.
TEST_F(TConnected, OverlongLineClosesTheConnection) {
    Fake.SendRaw("00 OK\r\n" + std::string(TClient::MaxLine + 2, 'x'));
    ASSERT_TRUE(WaitUntil([&] { return Client->GetLink() == TClient::TLink::Lost; }, 10000));
    EXPECT_EQ(Client->Lines, std::vector<std::string>{"00 OK"});
    EXPECT_EQ(Events(Client->Log), (std::vector<std::string>{"connected", "lost"}));
    EXPECT_NE(Client->GetLinkMessage().find("zu lang"), std::string::npos) << Client->GetLinkMessage();
    EXPECT_TRUE(Fake.WaitClosed());
}

TEST_F(TConnected, SendWritesLineAndCrLf) {
    Client->Send("HELLO 1.0");
    Client->Send("GETPLAYERS");
    ASSERT_TRUE(WaitUntil([&] { return Fake.Raw().size() >= 23; }));
    EXPECT_EQ(Fake.Raw(), "HELLO 1.0\r\nGETPLAYERS\r\n");
}

TEST(ClientTest, SendBeforeTheConnectionIsDropped) {
    TFakeServer fake;
    TRecorder client("127.0.0.1", fake.Port());
    if (client.IsConnected())
        GTEST_SKIP() << "connected inside the constructor";
    client.Send("EARLY");
    ASSERT_TRUE(fake.WaitClient());
    ASSERT_TRUE(WaitUntil([&] { return client.IsConnected(); }));
    client.Send("LATER");
    EXPECT_EQ(fake.NextLine(), "LATER");
}

TEST(ClientTest, RefusedConnectionIsReportedOnceAndNotFromTheConstructor) {
    TRecorder client("127.0.0.1", ClosedPort());
    EXPECT_TRUE(client.Log.empty()); // the owner is not built yet when the constructor runs
    ASSERT_TRUE(WaitUntil([&] { return !client.Log.empty(); }));
    Settle(100);
    EXPECT_EQ(Events(client.Log), std::vector<std::string>{"failed"});
    EXPECT_EQ(client.GetLink(), TClient::TLink::Failed);
    EXPECT_FALSE(client.GetLinkMessage().empty());
    client.Send("HELLO 1.0"); // dropped, no crash
    client.Disconnect("egal");
    EXPECT_EQ(Events(client.Log), std::vector<std::string>{"failed"});
}

TEST_F(TConnected, ServerCloseIsReportedAsLostAfterTheLastLines) {
    Fake.SendRaw("06 YES\r\n");
    Fake.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return Client->GetLink() == TClient::TLink::Lost; }));
    Settle(100);
    ASSERT_EQ(Client->Log.size(), 3u);
    EXPECT_EQ(Client->Log[0], "connected");
    EXPECT_EQ(Client->Log[1], "line 06 YES");
    EXPECT_EQ(Events(Client->Log), (std::vector<std::string>{"connected", "lost"}));
}

TEST_F(TConnected, DisconnectClosesAndReportsOnce) {
    Client->Disconnect("Keine Antwort vom Server.");
    EXPECT_EQ(Client->GetLink(), TClient::TLink::Lost);
    EXPECT_EQ(Client->GetLinkMessage(), "Keine Antwort vom Server.");
    EXPECT_TRUE(Fake.WaitClosed());
    Client->Disconnect("zweimal");
    Client->Send("HELLO 1.0");
    Settle(100);
    EXPECT_EQ(Client->Log, (std::vector<std::string>{"connected", "lost Keine Antwort vom Server."}));
}

TEST_F(TConnected, DestructorClosesWithoutCallbacks) {
    int after = 0;
    Client->OnEvent = [&] { ++after; };
    Client.reset();
    EXPECT_TRUE(Fake.WaitClosed());
    Settle(100);
    EXPECT_EQ(after, 0);
}

// The owner may free the client from inside any of its callbacks.
TEST_F(TConnected, OwnerMayDestroyTheClientInsideLineReceived) {
    int lines = 0;
    Client->OnLine = [&](std::string_view) {
        ++lines;
        Client.reset();
    };
    Fake.SendRaw("00 OK\r\n06 YES\r\n55 NO\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Client == nullptr; }));
    Settle(100); // the socket goes away on a later pass
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Fake.WaitClosed());
}

// For the sanitizers: a use of the freed client shows there.
TEST_F(TConnected, OwnerMayDestroyTheClientWhenTheConnectionIsLost) {
    Client->OnEvent = [&] {
        if (Client->GetLink() == TClient::TLink::Lost)
            Client.reset();
    };
    Fake.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return Client == nullptr; }));
    Settle(100);
}

// For the sanitizers: a use of the freed client shows there.
TEST(ClientTest, OwnerMayDestroyTheClientWhenTheConnectionFails) {
    auto client = std::make_unique<TRecorder>("127.0.0.1", ClosedPort());
    client->OnEvent = [&] { client.reset(); };
    ASSERT_TRUE(WaitUntil([&] { return client == nullptr; }));
    Settle(100);
}

// The in-process twin: the same framing and events without a socket.
TEST(ClientTwinTest, HeldLinesLeaveInOneWriteAndBytesAreFramed) {
    std::vector<std::string> writes;
    TRecorder twin(TClient::TInProcess{}, [&](std::string_view Bytes) { writes.emplace_back(Bytes); });
    twin.Send("EARLY"); // not connected yet: dropped
    twin.Establish();
    twin.Hold();
    twin.Send("CANSHOOT");
    twin.Send("GETPOSITIONS");
    EXPECT_TRUE(writes.empty());
    twin.Release();
    twin.Send("GETSHOTS");
    EXPECT_EQ(writes, (std::vector<std::string>{"CANSHOOT\r\nGETPOSITIONS\r\n", "GETSHOTS\r\n"}));
    twin.Receive("06 Y");
    twin.Receive("ES\r\n05 1,2\r\n07");
    EXPECT_EQ(twin.Lines, (std::vector<std::string>{"06 YES", "05 1,2"}));
    twin.Drop("weg");
    twin.Receive(" 3\r\n"); // after the loss: nothing
    EXPECT_EQ(twin.Log.back(), "lost weg");
    EXPECT_EQ(Events(twin.Log), (std::vector<std::string>{"connected", "lost"}));
}

TEST(ClientTwinTest, DropWhileConnectingIsAFailureAndOverlongLinesClose) {
    TRecorder refused(TClient::TInProcess{}, [](std::string_view) {});
    refused.Drop("nein");
    EXPECT_EQ(refused.GetLink(), TClient::TLink::Failed);
    EXPECT_EQ(refused.Log, std::vector<std::string>{"failed nein"});

    TRecorder twin(TClient::TInProcess{}, [](std::string_view) {});
    twin.Establish();
    twin.Receive(std::string(TClient::MaxLine + 1, 'x'));
    EXPECT_EQ(twin.GetLink(), TClient::TLink::Lost);
    EXPECT_TRUE(twin.Lines.empty());
}

namespace {

// Counts lines and keeps none (a flood would fill the memory); each line
// costs a few microseconds, as reading a pushed table does, so the reader
// falls behind the writer.
class TCounter : public TClient {
public:
    using TClient::TClient;
    std::atomic<std::uint64_t> Lines{0};

protected:
    void LineReceived(std::string_view) override {
        ++Lines;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    void ConnectionEstablished() override {}
    void ConnectionFailed(const std::string&) override {}
    void ConnectionLost(const std::string&) override {}
};

} // namespace

// Rule: a server that sends without pause never keeps the client's event
// loop from its timers (the tick that retries a download and shows its
// progress): reading yields after a bounded number of bytes.
TEST(ClientTest, AFloodOfLinesLeavesTheTimersTheirTurn) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::atomic<bool> flooding{true};
    std::atomic<int> ticks{0};
    // Another thread, so that it writes while the client's loop is busy reading.
    std::thread writer([&] {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::string block;
        while (block.size() < 64 * 1024)
            block += "38 1\r\n";
        // Until the client's timer ran a few times, or for good (10 s).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ticks < 5 && std::chrono::steady_clock::now() < end)
            if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) <= 0)
                break;
        flooding = false;
        ::close(fd);
    });
    TCounter client("127.0.0.1", ntohs(addr.sin_port));
    QTimer timer;
    timer.setInterval(20);
    std::uint64_t seen = 0, mostBetweenTicks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!flooding || client.Lines == 0)
            return;
        mostBetweenTicks = std::max<std::uint64_t>(mostBetweenTicks, client.Lines - seen);
        seen = client.Lines;
        ++ticks;
    });
    timer.start();
    EXPECT_TRUE(WaitUntil([&] { return !flooding; }, 20000));
    writer.join();
    ::close(listener);
    EXPECT_GT(client.Lines.load(), 1000u) << "the flood arrived";
    EXPECT_GE(ticks.load(), 5) << "the timer ran while the lines came";
    // One read event takes at most 64 KB (about 11000 of these lines); a
    // reader that never yields takes the flood whole between two ticks.
    EXPECT_LT(mostBetweenTicks, 60000u);
}

// The server's limits over real loopback connections: time-outs, the reply
// cap and budget, fair reading and the lack of descriptors. Every time-out is
// a few hundred milliseconds here; waits are bounded by generous limits.
#include "FaultServer.h"
#include "RawConnection.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& Line, int Times) {
    std::string all;
    for (int i = 0; i < Times; ++i)
        all += Line + "\r\n";
    return all;
}

// Each time-out closes its peer with one line naming it and the reason; a
// polling player next to it stays.
TEST(ServerLimits, TimeOutsCloseSlowAndSilentPeersOnly) {
    struct TCase {
        const char* Name;
        std::int64_t TServer::TLimits::*Limit;
        bool Join;
        std::string Then; // sent after joining (or not)
        int RecvBuffer;
        const char* Reason;
    };
    const TCase cases[] = {
        {"never joins", &TServer::TLimits::JoinTimeoutMs, false, "HELLO 1.0\r\n", 0, "nicht beigetreten"},
        {"unfinished line", &TServer::TLimits::LineTimeoutMs, true, "GETPLA", 0, "unvollständig"},
        {"silent player", &TServer::TLimits::IdleTimeoutMs, true, "", 0, "still"},
        {"reads no replies", &TServer::TLimits::StallTimeoutMs, true, Repeat("GETCOLORS", 20000), 4096,
         "keine Antworten"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TServer::TLimits limits;
        limits.JoinTimeoutMs = limits.LineTimeoutMs = limits.IdleTimeoutMs = limits.StallTimeoutMs = 0;
        limits.*c.Limit = 300;
        TFaultServer f(limits);
        TRawConnection player(f.Port()), slow(f.Port(), c.RecvBuffer);
        ASSERT_EQ(player.Ask("JOIN Bleibt"), "01 clBlue test.bmp");
        if (c.Join) {
            ASSERT_EQ(slow.Ask("JOIN Langsam"), "01 clYellow test.bmp");
        }
        slow.SendSome(c.Then);
        // The player polls; reading the slow peer would end its stall, so only the log is watched.
        bool logged = false;
        for (int i = 0; i < 200 && !logged; ++i) {
            ASSERT_EQ(player.Ask("GETMAP"), "02 test.bmp");
            Settle(20);
            logged = f.Log.HasErrorFor(slow.Id(), c.Reason);
        }
        EXPECT_TRUE(logged);
        EXPECT_TRUE(slow.WaitClosed());
        EXPECT_FALSE(f.Log.HasErrorFor(player.Id()));
        ExpectTableAndAnswers(f, {player.Id()});
    }
}

// One never-reading peer holds at most its cap; once the budget over all is
// spent, peers without a player are closed, players never.
TEST(ServerLimits, UnsentRepliesStayWithinCapAndBudget) {
    TServer::TLimits limits;
    limits.StallTimeoutMs = 0;
    limits.UnsentBudget = 2048; // each never-reader holds about one round of replies
    TFaultServer f(limits);
    std::vector<std::unique_ptr<TRawConnection>> players;
    for (int i = 0; i < 10; ++i) {
        players.push_back(std::make_unique<TRawConnection>(f.Port()));
        ASSERT_EQ(players.back()->Ask("JOIN Spieler_mit_langem_" + std::to_string(i)).substr(0, 3), "01 ");
    }
    const std::string requests = Repeat("GETPLAYERS", 2000);
    std::size_t most = 0;
    auto watch = [&](int Ms) {
        WaitUntil(
            [&] {
                most = std::max(most, f.Server->Transport().UnsentTotal());
                return false;
            },
            Ms);
    };

    TRawConnection first(f.Port(), 4096);
    first.SendSome(requests);
    watch(300);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, limits.MaxUnsent);

    std::vector<std::unique_ptr<TRawConnection>> readers;
    for (int i = 0; i < 10; ++i) {
        readers.push_back(std::make_unique<TRawConnection>(f.Port(), 4096));
        readers.back()->SendSome(requests);
    }
    watch(500);
    EXPECT_LE(most, limits.UnsentBudget + limits.MaxUnsent);
    int closed = 0;
    for (auto& r : readers)
        closed += f.Log.HasErrorFor(r->Id(), "Antwortpuffer aller Verbindungen voll");
    EXPECT_GT(closed, 0);
    for (auto& p : players) {
        EXPECT_EQ(p->Ask("GETMAP"), "02 test.bmp");
        EXPECT_FALSE(f.Log.HasErrorFor(p->Id()));
    }
}

// Counts, for one peer, the replies logged so far.
class TCountingLog : public TLog {
public:
    void Add(std::string_view Line) override {
        if (Line.size() > Flooder.size() && Line.substr(Line.size() - Flooder.size()) == Flooder)
            ++FloodReplies;
        if (Line == PlayerRequest)
            AtPlayerRequest = FloodReplies;
    }
    std::string Flooder;       // " to " and the flooder's id
    std::string PlayerRequest; // the player's request as logged
    std::size_t FloodReplies = 0;
    std::size_t AtPlayerRequest = 0;
};

// A peer that pipelines thousands of requests gets a bounded share per
// wake-up: a player's request waits for few of them, and the flooder still
// gets every reply, in order.
TEST(ServerLimits, PipelinedFloodDoesNotStarveAPlayer) {
    TFaultServer base;
    TCountingLog log;
    TPuttzentrale::TOptions options;
    options.Port = 0;
    options.CoursePath = base.CoursePath;
    TPuttzentrale server(&log, options);
    const TQtSchleife drive(server.Transport().Loop());
    TRawConnection player(server.Transport().ListeningPort()), flood(server.Transport().ListeningPort());
    ASSERT_EQ(player.Ask("JOIN Spieler"), "01 clBlue test.bmp");
    log.Flooder = " to " + flood.Id();
    log.PlayerRequest = "GETMAP from " + player.Id();

    const int count = 40000;
    std::string requests;
    for (int i = 0; i < count; ++i)
        requests += i % 2 ? "GETMAP\r\n" : "ISSTARTED\r\n";
    std::size_t sent = 0;
    std::size_t got = 0;
    bool inOrder = true;
    auto drain = [&] {
        std::string line;
        while (flood.NextLine(line, 0)) {
            inOrder = inOrder && line == (got % 2 ? "02 test.bmp" : "55 NO");
            ++got;
        }
    };
    // Most of the flood waits in the kernel when the player's request comes.
    const std::size_t before = log.FloodReplies;
    sent = std::size_t(std::max(0L, flood.SendSome(requests)));
    ASSERT_GT(sent, requests.size() / 4);
    player.SendSome("GETMAP\r\n");
    std::string reply;
    ASSERT_TRUE(WaitUntil([&] {
        sent += std::size_t(std::max(0L, flood.SendSome(requests.substr(sent))));
        drain();
        return player.NextLine(reply, 0);
    }));
    EXPECT_EQ(reply, "02 test.bmp");
    // The old transport answered a whole 64 KiB read (thousands of lines) first.
    EXPECT_LT(log.AtPlayerRequest - before, 1000u);
    EXPECT_LT(log.AtPlayerRequest, std::size_t(count) - 1000);
    ASSERT_TRUE(WaitUntil(
        [&] {
            sent += std::size_t(std::max(0L, flood.SendSome(requests.substr(sent))));
            drain();
            return got == std::size_t(count);
        },
        20000));
    EXPECT_TRUE(inOrder);
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n - 2; // . and ..
}

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Accept failing for lack of descriptors neither spins nor floods the log,
// and a joined player goes on being answered; once descriptors are free
// again, newcomers are accepted.
TEST(ServerLimits, NoDescriptorLeftRestsAcceptingAndLogsOnce) {
    TFaultServer f;
    TRawConnection player(f.Port());
    ASSERT_EQ(player.Ask("JOIN Bleibt"), "01 clBlue test.bmp");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(OpenDescriptors() + 12);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The test's own sockets take the last descriptors; the server's accept finds none.
    std::vector<std::unique_ptr<TRawConnection>> flood;
    for (int i = 0; i < 40; ++i) {
        auto c = std::make_unique<TRawConnection>(f.Port());
        if (c->Connected())
            flood.push_back(std::move(c));
    }
    const double cpu0 = CpuSeconds();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(player.Ask("GETMAP"), "02 test.bmp");
    Settle(1000);
    const double cpu = CpuSeconds() - cpu0;

    flood.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    TRawConnection late(f.Port());
    EXPECT_EQ(late.Ask("HELLO 1.0"), "00 OK");

    EXPECT_LT(cpu, 0.6) << "accepting spins while no descriptor is free";
    EXPECT_EQ(std::count_if(f.Log.Lines.begin(), f.Log.Lines.end(),
                            [](const std::string& l) { return l.rfind("Keine Deskriptoren frei", 0) == 0; }),
              1);
    EXPECT_FALSE(f.Log.HasErrorFor(player.Id()));
    EXPECT_EQ(player.Ask("GETPLAYERS"), "04 Bleibt");
}

} // namespace

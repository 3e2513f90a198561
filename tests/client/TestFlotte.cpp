// The session in a real fleet: server processes on loopback ports sharing one
// throwaway PostgreSQL, the session over TCP following ELSEWHERE from one to
// another's table, and a killed server, still listed, as a bad target.
#include "TestCourse.h"
#include "TestFleet.h"
#include "TestNet.h"
#include "TestPostgres.h"
#include "U_Platzschein.h"
#include "U_Sitzung.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

using TPhase = TSitzung::TPhase;

bool Lists(const std::vector<TTischEintrag>& Tables, const std::string& Name, const std::string& Server) {
    return std::any_of(Tables.begin(), Tables.end(),
                       [&](const TTischEintrag& T) { return T.Name == Name && T.Server == Server; });
}

} // namespace

TEST(Fleet, TheSessionFollowsARealFleet) {
    TTestPostgres cluster;
    if (!cluster.Ready())
        GTEST_SKIP() << "no PostgreSQL cluster: " << cluster.Why();
    ASSERT_TRUE(cluster.Create("fleet"));
    TTestFleet fleet(cluster, "fleet");
    for (const quint16 port : fleet.Ports)
        ASSERT_TRUE(WaitUntil([&] { return Accepts("127.0.0.1", port); }));
    // Bert keeps a table of his own on the second server.
    TTestConnection bert(fleet.Ports[1]);
    EXPECT_EQ(bert.Ask("HELLO 1.0"), "00 OK");
    EXPECT_EQ(bert.Ask("NEWTABLE abends"), "00 OK");
    EXPECT_EQ(bert.Ask("JOIN Bert"), "01 clBlue test.bmp");

    QTemporaryDir home;
    TSitzung::TOptions options;
    options.Lobby = true;
    options.CourseFallbackDir = fleet.Dir.path().toStdString();
    options.Tokens = std::make_shared<TPlatzschein>(home.filePath("Platzscheine.conf"));
    std::vector<std::string> messages;
    TSitzung session(
        options,
        [](const std::string& Host, std::uint16_t Port) { return std::make_unique<TPuttpartie>(Host, Port); },
        [] { return QDateTime::currentMSecsSinceEpoch(); });
    session.OnMessage = [&](const std::string& Message) { messages.push_back(Message); };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { session.OnTick(); });
    tick.start(TSitzung::TickMs);
    session.Connect(fleet.Where(0));
    // The heartbeat comes every 5 s: the others' tables appear within it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return session.GetPhase() == TPhase::Lobby && Lists(session.Tables(), "abends", fleet.Where(1)) &&
                   Lists(session.Tables(), "main", fleet.Where(2));
        },
        30000));

    // Killed, it is still listed until its heartbeat is 15 s old: a table there cannot be reached.
    ::kill(pid_t(fleet.Servers[2]->processId()), SIGKILL);
    ASSERT_TRUE(fleet.Servers[2]->waitForFinished(10000));
    session.EnterTable("main@" + fleet.Where(2), "Anna", false);
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty() && session.GetPhase() == TPhase::Lobby; }));
    EXPECT_EQ(messages[0].rfind(
                  "Der Tisch „main“ ist auf dem Server " + fleet.Where(2) + ", der nicht erreichbar ist", 0),
              0u)
        << messages[0];
    EXPECT_EQ(session.Address(), fleet.Where(0));

    QElapsedTimer followed;
    followed.start();
    session.EnterTable("abends@" + fleet.Where(1), "Anna", false);
    ASSERT_TRUE(WaitUntil([&] { return session.GetPhase() == TPhase::WaitingRoom; }))
        << int(session.GetPhase()) << " " << messages.back();
    std::printf("followed to the other server's table in %lld ms\n",
                static_cast<long long>(followed.elapsed()));
    EXPECT_EQ(session.Address(), fleet.Where(1));
    EXPECT_EQ(session.TableName(), "abends");
    EXPECT_EQ(bert.Ask("GETPLAYERS"), "04 Bert Anna") << "at Bert's table on the second server";
    // The token taken there is kept for that server, not for the lobby's.
    ASSERT_TRUE(WaitUntil([&] { return !session.TokenFor("Anna").empty(); }));
    TPlatzschein kept(home.filePath("Platzscheine.conf"));
    EXPECT_EQ(kept.Load(fleet.Where(1), "Anna"), std::optional<std::string>(session.TokenFor("Anna")));
    EXPECT_EQ(kept.Load(fleet.Where(0), "Anna"), std::nullopt);
    EXPECT_EQ(messages.size(), 1u);
    session.Leave();
    for (std::size_t i = 0; i < 2; ++i) {
        fleet.Servers[i]->terminate();
        EXPECT_TRUE(fleet.Servers[i]->waitForFinished(10000));
    }
}

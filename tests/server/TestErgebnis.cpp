// What the server keeps: rounds on the board, BOARD, BEST and STATUS, and a
// table brought back by a server started after the first one stopped.
#include "TestServer.h"
#include "U_Ablage.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A server of one hole with a stroke limit of 1, in-process, on a store.
struct TKeptServer {
    QTemporaryDir Dir;
    std::int64_t Now = 0;
    TRecordingLog Log;
    std::unique_ptr<TAblage> Store;
    std::unique_ptr<TPuttzentrale> Server;

    TKeptServer() {
        HoleCourse().save(Dir.filePath("test.bmp"), "BMP");
        OpenStore();
        Start();
    }
    void OpenStore() {
        TAblage::TOptions o;
        o.Address = *ParseDatabaseAddress("sqlite:" + Dir.filePath("putt.sqlite").toStdString()).Address;
        o.Server = ":4711";
        Store = std::make_unique<TAblage>(o);
    }
    // A fixed port: a server on port 0 never takes an earlier one's tables.
    void Start() {
        TPuttzentrale::TOptions o;
        o.Port = 4711;
        o.Listen = false;
        o.CoursePath = Dir.filePath("test.bmp").toStdString();
        o.Rules.MaxStrokes = 1;
        o.Rules.ShotClock = 0;
        o.Clock = [this] { return Now; };
        o.Store = Store.get();
        Server = std::make_unique<TPuttzentrale>(&Log, o);
    }
    void Rest() {
        for (int i = 0; i < 500; ++i) {
            Server->MoveBalls();
            Now += 50;
        }
    }
};

TEST(Records, RoundsReachBoardBestAndStatus) {
    TKeptServer k;
    TLine anna(*k.Server, 1), bert(*k.Server, 2);
    for (const auto& [line, name] : {std::pair{&anna, "Anna"}, {&bert, "Bert"}}) {
        EXPECT_EQ(line->Ask("HELLO 1.0"), "00 OK");
        EXPECT_EQ(line->Ask(std::string("JOIN ") + name).rfind("01 ", 0), 0u);
    }
    EXPECT_EQ(anna.Ask("BOARD"), "14"); // nothing played yet
    EXPECT_EQ(anna.Ask("START"), "00 OK");
    EXPECT_EQ(anna.Ask("SHOT 40 0"), "00 OK");
    EXPECT_EQ(bert.Ask("SHOT 0 40"), "00 OK");
    k.Rest(); // Anna holes out, Bert is lifted at the limit: the hole, the round and the pass are over
    const std::string set = k.Server->DefaultTable().SetName();
    const std::string board = anna.Ask("BOARD");
    EXPECT_TRUE(QRegularExpression("^14 1,Anna,1,\\d{4}-\\d\\d-\\d\\d 2,Bert,2,\\d{4}-\\d\\d-\\d\\d$")
                    .match(QString::fromStdString(board))
                    .hasMatch())
        << board;
    EXPECT_EQ(anna.Ask("BOARD " + set), board);
    EXPECT_EQ(anna.Ask("BOARD nosuchset"), "14");
    EXPECT_EQ(anna.Ask("BEST Bert"), "14 2," + set + ",2," + board.substr(board.size() - 10));
    EXPECT_EQ(anna.Ask("BEST Zoe"), "14");
    EXPECT_EQ(anna.Ask("BEST"), "51 INVALID NICKNAME");
    EXPECT_EQ(anna.Ask("BEST a b"), "51 INVALID NICKNAME");

    const std::string status = TLine(*k.Server, 3).Ask("STATUS");
    ASSERT_EQ(status.rfind("16 ", 0), 0u) << status;
    EXPECT_TRUE(
        QRegularExpression("^16 tables=1 players=2 spectators=0 steps=0 late=0 database=ok queued=\\d+ "
                           "uptime=25 grace=120$")
            .match(QString::fromStdString(status))
            .hasMatch())
        << status;

    // The rounds are in the store: a new server's board has them too.
    ASSERT_TRUE(k.Store->Flush(10000));
    k.Server.reset();
    k.Store.reset();
    k.OpenStore();
    k.Start();
    TLine again(*k.Server, 4);
    for (int i = 0; i < 500 && again.Ask("BOARD") == "14"; ++i) {
        QThread::msleep(10);
        k.Server->MoveBalls(); // the rounds come over from the store's thread
    }
    EXPECT_EQ(again.Ask("BOARD"), board);
}

// Rule: a restart, however it came, brings the table back as at its last
// rest; the token's holder, and only they, gets ball and strokes back.
TEST(Records, ARestartBringsTheTableBack) {
    TKeptServer k;
    k.Server.reset();
    k.Store.reset();
    k.OpenStore();
    // No stroke limit here: the ball rests where it rolled.
    {
        TPuttzentrale::TOptions o;
        o.Port = 4711;
        o.Listen = false;
        o.CoursePath = k.Dir.filePath("test.bmp").toStdString();
        o.Rules.MaxStrokes = 0;
        o.Rules.ShotClock = 0;
        o.Clock = [&k] { return k.Now; };
        o.Store = k.Store.get();
        k.Server = std::make_unique<TPuttzentrale>(&k.Log, o);
    }
    std::string token, positions;
    {
        TLine anna(*k.Server, 1), bert(*k.Server, 2);
        anna.Ask("HELLO 1.0");
        bert.Ask("HELLO 1.0");
        anna.Ask("JOIN Anna");
        bert.Ask("JOIN Bert");
        token = anna.Ask("GETTOKEN").substr(3);
        ASSERT_EQ(token.size(), Protokoll::TokenLength);
        EXPECT_EQ(anna.Ask("START"), "00 OK");
        EXPECT_EQ(anna.Ask("SHOT 30 20"), "00 OK");
        k.Rest();
        positions = anna.Ask("GETPOSITIONS");
        EXPECT_EQ(anna.Ask("SHOT 10 0"), "00 OK");
        k.Server->MoveBalls(); // rolling when the server dies: that stroke is not kept
    }
    ASSERT_TRUE(k.Store->Flush(10000));
    // As after kill -9: no clean stop, only what the rests wrote.
    k.Server.reset();
    const std::string unknown(Protokoll::TokenLength, 'x');
    k.Start();
    EXPECT_TRUE(k.Log.Contains("Wiederhergestellt: 1 Tisch aus der Datenbank"));
    ASSERT_EQ(k.Server->Kept().size(), 2u);
    TLine anna(*k.Server, 5), bert(*k.Server, 6), other(*k.Server, 7);
    for (TLine* l : {&anna, &bert, &other})
        l->Ask("HELLO 1.0");
    EXPECT_EQ(other.Ask("JOIN Anna"), "51 NICKNAME TAKEN"); // the name alone is not her
    EXPECT_EQ(other.Ask("JOIN Anna " + unknown), "51 NICKNAME TAKEN");
    EXPECT_EQ(anna.Ask("JOIN Anna " + token).rfind("01 ", 0), 0u);
    EXPECT_EQ(anna.Ask("GETTOKEN"), "12 " + token);
    EXPECT_EQ(bert.Ask("JOIN Bert").rfind("01 ", 0), 0u); // never took a token: by name, as ever
    EXPECT_EQ(anna.Ask("ISSTARTED"), "06 YES");
    EXPECT_EQ(anna.Ask("GETSHOTS"), "07 1 0");
    EXPECT_EQ(anna.Ask("GETPOSITIONS"), positions);
    EXPECT_EQ(anna.Ask("CANSHOOT"), "06 YES");
}

} // namespace

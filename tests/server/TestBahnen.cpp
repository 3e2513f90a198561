// A course set over the wire: holes in turn, the score cards, downloads.
#include "TestNet.h"
#include "TestServer.h"
#include "U_Kursdienst.h"
#include "U_Kurspaket.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Three holes a.bmp, b.bmp, c.bmp (all HoleCourse: "SHOT 40 0" holes in one)
// with pars 2, 3 and 4.
struct TSet {
    TSet() {
        for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
            EXPECT_TRUE(HoleCourse().save(Dir.filePath(n), "BMP"));
        QFile list(Dir.filePath("bahnen.txt"));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("a.bmp 2 Erste\nb.bmp 3\nc.bmp 4 Dritte\n");
    }
    TServerFixture::TOptions Options(std::int32_t MaxStrokes = 0) const {
        TServerFixture::TOptions o;
        o.Listen = false;
        o.CourseSet = Dir.path().toStdString();
        o.Rules.MaxStrokes = MaxStrokes;
        return o;
    }
    QTemporaryDir Dir;
};

// Holes the round: the one shot that drops from the tee, then the balls to rest.
void HoleOut(TServerFixture& F, TLine& L) {
    EXPECT_EQ(L.Ask("SHOT 40 0"), "00 OK");
    F.MoveUntilRest();
}

TEST(Bahnen, StartAfterAFinishedHoleMovesOnAndTheLastWrapsToTheFirst) {
    TSet set;
    TServerFixture f(set.Options());
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN anna", "01 clBlue a.bmp"}, {"GETMAP", "02 a.bmp"}, {"START", "00 OK"}});
    EXPECT_EQ(f.Server->HoleTitle(), "Bahn 1 von 3 · Par 2 · Erste");
    EXPECT_EQ(a.Ask("START"), "52 GAME STARTED") << "a running round does not move on";
    for (const char* next : {"02 b.bmp", "02 c.bmp", "02 a.bmp"}) {
        SCOPED_TRACE(next);
        HoleOut(f, a);
        Play(a, {{"ISSTARTED", "55 NO"},
                 {"START", "00 OK"},
                 {"GETMAP", next},
                 {"GETSHOTS", "07 0"},
                 {"CANSHOOT", "06 YES"}});
    }
    EXPECT_EQ(f.Server->HoleTitle(), "Bahn 1 von 3 · Par 2 · Erste");
    TLine b(*f.Server, 1001);
    EXPECT_EQ(b.Ask("JOIN bert"), "01 clYellow a.bmp");
}

TEST(Bahnen, AnEmptyGameEndsOnTheFirstHoleAgain) {
    TSet set;
    TServerFixture f([&] {
        auto o = set.Options();
        o.RejoinGrace = 0;
        return o;
    }());
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN anna", "01 clBlue a.bmp"}, {"START", "00 OK"}});
    HoleOut(f, a);
    Play(a, {{"START", "00 OK"}, {"GETMAP", "02 b.bmp"}});
    a.Drop();
    TLine b(*f.Server, 1001);
    Play(b, {{"JOIN bert", "01 clBlue a.bmp"}, {"GETCARD", "10 1 3 2,3,4 bert -,-,-"}});
}

TEST(Bahnen, TheCardKeepsEveryHoleAndARejoinFindsItAgain) {
    TSet set;
    TServerFixture f(set.Options());
    TLine a(*f.Server, 1000);
    TLine b(*f.Server, 1001);
    EXPECT_EQ(b.Ask("JOIN bert"), "01 clBlue a.bmp");
    Play(a, {{"JOIN anna", "01 clYellow a.bmp"},
             {"GETCARD", "10 1 3 2,3,4 bert -,-,- anna -,-,-"},
             {"START", "00 OK"},
             {"SHOT 5 0", "00 OK"}});
    f.MoveUntilRest();
    EXPECT_EQ(a.Ask("GETCARD"), "10 1 3 2,3,4 bert 0,-,- anna 1,-,-") << "the current hole's strokes so far";
    HoleOut(f, a);
    HoleOut(f, b);
    Play(a, {{"START", "00 OK"}, {"GETCARD", "10 2 3 2,3,4 bert 1,0,- anna 2,0,-"}});
    // Gone past the grace period: the kept ball is forgotten, not the card.
    a.Drop();
    f.Now += (TPuttzentrale::DefaultRejoinGrace + 1) * 1000;
    HoleOut(f, b);
    Play(b, {{"START", "00 OK"}, {"GETMAP", "02 c.bmp"}});
    TLine back(*f.Server, 1002);
    EXPECT_EQ(back.Ask("JOIN anna"), "01 clYellow c.bmp");
    EXPECT_EQ(b.Ask("GETCARD"), "10 3 3 2,3,4 bert 1,1,0 anna 2,2,0") << "hole 2 missed: bert's 1 + 1";
}

// A latecomer's missed holes count as the stroke limit + 1, or without a
// limit as the worst score on that hole + 1 (penalties of others not counted).
TEST(Bahnen, ALatecomersMissedHolesCountByTheLimitOrTheWorstScore) {
    struct TCase {
        std::int32_t Limit;
        std::string Card;
    } cases[] = {
        {0, "10 3 3 2,3,4 anna 2,1,0 carl 3,2,0 dora 3,2,0"},
        {10, "10 3 3 2,3,4 anna 2,1,0 carl 11,11,0 dora 11,11,0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Limit);
        TSet set;
        TServerFixture f(set.Options(c.Limit));
        TLine a(*f.Server, 1000);
        Play(a, {{"JOIN anna", "01 clBlue a.bmp"}, {"START", "00 OK"}, {"SHOT 5 0", "00 OK"}});
        f.MoveUntilRest();
        HoleOut(f, a);
        Play(a, {{"START", "00 OK"}});
        HoleOut(f, a);
        // Joined once hole 2's round is over: hole 2 is missed too.
        TLine l(*f.Server, 1001);
        EXPECT_EQ(l.Ask("JOIN carl"), "01 clYellow b.bmp");
        Play(a, {{"START", "00 OK"}});
        TLine d(*f.Server, 1002);
        EXPECT_EQ(d.Ask("JOIN dora"), "01 clLime c.bmp");
        EXPECT_EQ(a.Ask("GETCARD"), c.Card);
    }
}

// A hole whose file barely compresses, so that it takes several chunks.
std::string NoiseSet(QTemporaryDir& Dir) {
    QImage img = HoleCourse().scaled(300, 200);
    QRandomGenerator rng(7);
    for (int y = 20; y < 180; ++y)
        for (int x = 40; x < 260; ++x)
            img.setPixel(x, y, qRgb(int(rng.bounded(200)), int(rng.bounded(200)) + 20, 10));
    EXPECT_TRUE(img.save(Dir.filePath("rauschen.bmp"), "BMP"));
    return Dir.filePath("rauschen.bmp").toStdString();
}

TEST(Bahnen, TheCurrentHoleDownloadsInChunksThatReassembleToTheFile) {
    QTemporaryDir dir;
    const std::string path = NoiseSet(dir);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    TServerFixture::TOptions o;
    o.Listen = false;
    o.CourseSet = path;
    TServerFixture f(o);
    TLine a(*f.Server, 1000);
    const std::string describe = a.Ask("GETCOURSE");
    const std::string digest = Kurspaket::Digest(bytes);
    const std::string prefix = "08 " + digest + " " + std::to_string(bytes.size()) + " ";
    ASSERT_EQ(describe.substr(0, prefix.size()), prefix);
    std::int64_t packedSize = 0, chunk = 0, w = 0, h = 0;
    char name[64] = {};
    ASSERT_EQ(std::sscanf(describe.c_str() + prefix.size(), "%ld %ld %ld %ld %63s", &packedSize, &chunk, &w,
                          &h, name),
              5);
    EXPECT_EQ(std::string(name), "rauschen.bmp");
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    const std::int64_t chunks = (packedSize + chunk - 1) / chunk;
    ASSERT_GT(chunks, 3);
    // Pipelined: every chunk asked for in one go, answered in order.
    std::string all;
    for (std::int64_t i = 0; i < chunks; ++i)
        all += "GETCHUNK " + digest + " " + std::to_string(i) + "\r\n";
    std::string packed;
    std::size_t sent = 0; // base64 bytes
    {
        const std::string replies = a.Ask(all.substr(0, all.size() - 2));
        std::size_t at = 0;
        for (std::int64_t i = 0; i < chunks; ++i) {
            const std::size_t end = replies.find('|', at);
            const std::string line =
                replies.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_LT(line.size(), 64u * 1024) << "a reply line stays under 64 KiB";
            const std::string head = "09 " + std::to_string(i) + " ";
            ASSERT_EQ(line.substr(0, head.size()), head);
            const auto piece = Kurspaket::FromBase64(line.substr(head.size()));
            ASSERT_TRUE(piece);
            sent += line.size() - head.size();
            packed += *piece;
            at = end + 1;
        }
    }
    EXPECT_EQ(std::int64_t(packed.size()), packedSize);
    EXPECT_TRUE(Kurspaket::Unpack(packed, bytes.size()) == bytes);
    // The log shows each chunk by number and size, never its base64, and the
    // whole download in one line: who, which hole, bytes, time.
    int whole = 0;
    for (const std::string& line : f.Log.Lines) {
        EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
        whole += line.rfind("Kurs gesendet an ", 0) == 0;
    }
    EXPECT_TRUE(std::any_of(f.Log.Lines.begin(), f.Log.Lines.end(), [](const std::string& L) {
        return L.rfind("09 0 (", 0) == 0 && L.find(" Bytes) to ") != std::string::npos;
    }));
    EXPECT_EQ(whole, 1);
    const auto done = std::find_if(f.Log.Lines.begin(), f.Log.Lines.end(),
                                   [](const std::string& L) { return L.rfind("Kurs gesendet an ", 0) == 0; });
    ASSERT_NE(done, f.Log.Lines.end());
    EXPECT_NE(done->find(": Bahn 1, " + std::to_string(sent) + " Bytes in "), std::string::npos) << *done;
    const std::string other(64, 'a');
    Play(a, {{"GETCHUNK", "57 NO SUCH CHUNK"},
             {"GETCHUNK " + digest, "57 NO SUCH CHUNK"},
             {"GETCHUNK " + digest + " -1", "57 NO SUCH CHUNK"},
             {"GETCHUNK " + digest + " " + std::to_string(chunks), "57 NO SUCH CHUNK"},
             {"GETCHUNK " + digest + " 0 0", "57 NO SUCH CHUNK"},
             {"GETCHUNK ../test.bmp 0", "57 NO SUCH CHUNK"},
             {"GETCHUNK " + other + " 0", "56 NO SUCH COURSE"}});
}

// Downloads share one budget: past Burst bytes at once a chunk gets "58
// BUSY", and the budget comes back with the clock at RateBytes a second.
TEST(Bahnen, DownloadsShareOneBudgetThatComesBackWithTheClock) {
    QTemporaryDir dir;
    TServerFixture::TOptions o;
    o.Listen = false;
    o.CourseSet = NoiseSet(dir);
    TServerFixture f(o);
    TLine a(*f.Server, 1000);
    std::string describe = a.Ask("GETCOURSE");
    const std::string digest = describe.substr(3, 64);
    const std::string ask = "GETCHUNK " + digest + " 0";
    const std::size_t chunk = a.Ask(ask).size() - 5;
    const std::size_t fit = std::size_t(TKursdienst::Burst) / chunk - 1; // one went already
    std::vector<std::unique_ptr<TLine>> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
    std::size_t served = 0;
    for (std::size_t i = 0; i < fit + 5; ++i)
        served += lines[i % lines.size()]->Ask(ask).rfind("09 0 ", 0) == 0;
    EXPECT_EQ(served, fit);
    EXPECT_EQ(a.Ask(ask), "58 BUSY");
    f.Now += 1000 * std::int64_t(chunk) / TKursdienst::RateBytes + 1;
    EXPECT_EQ(a.Ask(ask).substr(0, 5), "09 0 ") << "the budget came back with the clock";
    EXPECT_EQ(a.Ask(ask), "58 BUSY");
}

// Over sockets a chunk waits until the players' requests of a wake-up are
// answered and one chunk goes a wake-up: the fetcher ahead goes on, the
// other gets every fourth, and what a fetcher asks after its chunks is
// answered after them.
TEST(Bahnen, ChunksGoAfterThePlayersOneAtATimeAndInOrder) {
    QTemporaryDir dir;
    TServerFixture::TOptions o;
    o.CourseSet = NoiseSet(dir);
    o.RealClock = true; // the budget refills on the loop's timers
    TServerFixture f(o);
    TTestConnection a(f.Port()), b(f.Port()), p(f.Port());
    ASSERT_TRUE(WaitUntil([&] { return f.Server->Transport().ConnectionCount() == 3; }));
    std::string asks;
    for (int i = 0; i < 4; ++i)
        asks += "GETCHUNK " + f.Server->CurrentHole().Digest + " " + std::to_string(i) + "\r\n";
    asks += "GETMAP\r\n";
    // All in the kernel before the server's next turn: it runs in this thread.
    a.SendRaw(asks);
    b.SendRaw(asks);
    p.Send("GETMAP");
    for (TTestConnection* c : {&a, &b}) {
        std::string line;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(c->NextLine(line));
            EXPECT_EQ(line.substr(0, 5), "09 " + std::to_string(i) + " ");
        }
        ASSERT_TRUE(c->NextLine(line));
        EXPECT_EQ(line, "02 rauschen.bmp");
    }
    std::string order;
    for (const std::string& l : f.Log.Lines) {
        if (l.rfind("09 ", 0) == 0)
            order += l.ends_with(" to " + a.Id()) ? 'a' : 'b';
        else if (l.ends_with(" to " + p.Id()))
            order += 'p';
    }
    EXPECT_EQ(order, "paaababbb");
    EXPECT_EQ(f.Server->Transport().UnsentTotal(), 0u);
}

// A stream holds no connection: what the streaming client asks after
// SENDHOLES is answered before its chunks, which follow as pushed lines and
// reassemble to the hole; the log tells of the whole download once.
TEST(Bahnen, AStreamHoldsNoRepliesBackAndReassembles) {
    QTemporaryDir dir;
    TServerFixture::TOptions o;
    o.CourseSet = NoiseSet(dir);
    o.RealClock = true;
    TServerFixture f(o);
    TTestConnection s(f.Port());
    const std::string& digest = f.Server->CurrentHole().Digest;
    s.SendRaw("HOLES\r\nSENDHOLES " + digest + "\r\nGETMAP\r\n");
    std::string line;
    ASSERT_TRUE(s.NextLine(line));
    EXPECT_EQ(line.substr(0, 5), "19 1 ");
    ASSERT_TRUE(s.NextLine(line));
    EXPECT_EQ(line, "00 OK");
    ASSERT_TRUE(s.NextLine(line));
    EXPECT_EQ(line, "02 rauschen.bmp") << "not behind the chunks";
    std::string packed;
    const std::size_t expected = f.Server->CurrentHole().Packed.size();
    for (int n = 0; packed.size() < expected; ++n) {
        ASSERT_TRUE(s.NextLine(line));
        const std::string head = "29 " + digest + " " + std::to_string(n) + " ";
        ASSERT_EQ(line.substr(0, head.size()), head);
        const auto bytes = Kurspaket::FromBase64(std::string_view(line).substr(head.size()));
        ASSERT_TRUE(bytes);
        packed += *bytes;
    }
    EXPECT_EQ(packed, f.Server->CurrentHole().Packed);
    s.Send("GETMAP");
    ASSERT_TRUE(s.NextLine(line));
    EXPECT_EQ(line, "02 rauschen.bmp") << "nothing more streamed";
    EXPECT_EQ(
        std::count_if(f.Log.Lines.begin(), f.Log.Lines.end(),
                      [](const std::string& l) { return l.find("Kurs gesendet an") != std::string::npos; }),
        1);
}

// The queue: in the order asked, within the budget, bounded, and a
// connection that goes takes its chunk with it.
TEST(Bahnen, WaitingChunksGoInTurnWithinTheBudget) {
    QTemporaryDir dir;
    const TKurssatz set = TKurssatz::Load(NoiseSet(dir));
    TKursdienst d(set);
    const std::string ask = set.Hole(0).Digest + " 0";
    std::string reply;
    std::int64_t now = 0;
    EXPECT_EQ(d.WaitMs(now), -1);
    EXPECT_EQ(d.Next(now, reply), 0u);
    EXPECT_FALSE(d.Queue(1, set.Hole(0).Digest + " 999", reply));
    EXPECT_EQ(reply, "57 NO SUCH CHUNK");
    for (std::uint64_t peer = 1; peer <= TKursdienst::MaxWaiting; ++peer)
        ASSERT_TRUE(d.Queue(peer, ask, reply));
    EXPECT_FALSE(d.Queue(TKursdienst::MaxWaiting + 1, ask, reply));
    EXPECT_EQ(reply, "58 BUSY") << "a full queue refuses";
    d.Forget(2);
    EXPECT_EQ(d.Waiting(), TKursdienst::MaxWaiting - 1);

    std::vector<std::uint64_t> served;
    for (int step = 0; step < 10000 && d.Waiting() > 0; ++step) {
        const std::int64_t wait = d.WaitMs(now);
        ASSERT_GE(wait, 0);
        if (const std::uint64_t peer = d.Next(now, reply); peer != 0) {
            EXPECT_EQ(wait, 0) << "WaitMs said when";
            EXPECT_EQ(reply.substr(0, 5), "09 0 ");
            served.push_back(peer);
        } else {
            ASSERT_GT(wait, 0);
            now += wait;
        }
    }
    std::vector<std::uint64_t> expected;
    for (std::uint64_t peer = 1; peer <= TKursdienst::MaxWaiting; ++peer)
        if (peer != 2)
            expected.push_back(peer);
    EXPECT_EQ(served, expected);
    // What went beyond the burst took its time at the rate.
    const std::int64_t bytes = std::int64_t(served.size() * (reply.size() - 5));
    EXPECT_GE(now, (bytes - TKursdienst::Burst) * 1000 / TKursdienst::RateBytes);
    EXPECT_LE(now,
              (bytes - TKursdienst::Burst) * 1000 / TKursdienst::RateBytes + std::int64_t(served.size()) + 2);
}

// Which waiting chunk goes: the furthest download first, ties by arrival,
// every FairEvery-th the one that has waited longest; and one that keeps
// asking for a late chunk holds up a waiting newcomer for FairEvery at most.
TEST(Bahnen, TheFurthestDownloadGoesFirstAndNoneWaitsForLong) {
    QTemporaryDir dir;
    const TKurssatz set = TKurssatz::Load(NoiseSet(dir));
    ASSERT_GE(Kurspaket::ChunkCount(std::int64_t(set.Hole(0).Packed.size())), 4);
    TKursdienst d(set);
    const auto ask = [&](std::uint64_t Peer, int Index) {
        std::string reply;
        EXPECT_TRUE(d.Queue(Peer, set.Hole(0).Digest + " " + std::to_string(Index), reply)) << reply;
    };
    std::int64_t now = 0;
    const auto next = [&] {
        std::string reply;
        now += 1000; // the budget is another test's business
        return d.Next(now, reply);
    };
    const int asked[] = {0, 2, 0, 3, 2};
    for (std::uint64_t peer = 1; peer <= 5; ++peer)
        ask(peer, asked[peer - 1]);
    std::vector<std::uint64_t> served;
    while (d.Waiting() > 0)
        served.push_back(next());
    EXPECT_EQ(served, (std::vector<std::uint64_t>{4, 2, 5, 1, 3})) << "the fourth is the one waiting longest";

    ask(1, 0);
    int before = 0;
    for (;; ++before) {
        ask(9, 3);
        const std::uint64_t peer = next();
        if (peer == 1)
            break;
        ASSERT_EQ(peer, 9u);
        ASSERT_LT(before, int(TKursdienst::FairEvery));
    }
    EXPECT_GE(before, 1) << "the late chunk went first until the newcomer's turn";
}

} // namespace

namespace {

// SENDHOLES: the holes asked for come whole, in that order, as pushed 29
// lines through the same queue as asked-for chunks; a full connection's
// stream waits while others go; refusals leave nothing queued.
TEST(Bahnen, StreamedHolesComeWholeInOrderThroughTheQueue) {
    QTemporaryDir dir;
    // a and b: one picture in two files (32 and 24 bits), rauschen: several chunks.
    ASSERT_TRUE(HoleCourse().save(dir.filePath("a.bmp"), "BMP"));
    ASSERT_TRUE(HoleCourse().convertToFormat(QImage::Format_RGB888).save(dir.filePath("b.bmp"), "BMP"));
    QImage noise = BorderedCourse(300, 200, qRgb(128, 128, 128), qRgb(0, 128, 0), {12, 7});
    QRandomGenerator rng(7);
    for (int y = 20; y < 180; ++y)
        for (int x = 40; x < 260; ++x)
            noise.setPixel(x, y, qRgb(int(rng.bounded(200)), int(rng.bounded(200)) + 20, 10));
    noise.setPixel(280, 100, qRgb(255, 0, 255));
    ASSERT_TRUE(noise.save(dir.filePath("rauschen.bmp"), "BMP"));
    const TKurssatz set = TKurssatz::Load(dir.path().toStdString());
    ASSERT_EQ(set.Holes().size(), 3u);
    TKursdienst d(set);
    std::string reply;
    d.DescribeAll(1, reply);
    EXPECT_EQ(reply.substr(0, 11), "19 2 " + std::to_string(Kurspaket::ChunkBytes) + " ");
    EXPECT_NE(reply.find(" " + set.Hole(2).Digest + "," + std::to_string(set.Hole(2).Bytes) + "," +
                         std::to_string(set.Hole(2).Packed.size()) + ","),
              std::string::npos);

    const std::string& a = set.Hole(0).Digest;
    const std::string& c = set.Hole(2).Digest;
    for (const std::string& bad :
         {std::string("x"), a + " " + a + " " + a + " " + a, a + " " + std::string(64, 'f')}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(d.Stream(1, bad, reply));
        EXPECT_EQ(reply, "56 NO SUCH COURSE");
        EXPECT_EQ(d.Waiting(), 0u);
    }
    ASSERT_TRUE(d.Stream(1, c + " " + a, reply));
    EXPECT_EQ(reply, "00 OK");
    EXPECT_EQ(d.Waiting(), 1u) << "a stream is one entry";
    ASSERT_TRUE(d.Queue(2, set.Hole(1).Digest + " 0", reply));

    bool full = true; // peer 1's connection has no room at first
    const TKursdienst::TRoom room = [&](std::uint64_t Peer, std::size_t) { return Peer != 1 || !full; };
    std::int64_t now = 0;
    EXPECT_EQ(d.WaitMs(now, room), 0) << "the asked-for chunk may go";
    std::map<std::string, std::string> got;
    std::vector<std::string> order;
    for (int step = 0; step < 100000 && d.Waiting() > 0; ++step) {
        TKursdienst::TServed served;
        const std::uint64_t peer = d.Next(now, reply, room, &served);
        if (peer == 0) {
            const std::int64_t wait = d.WaitMs(now, room);
            ASSERT_GT(wait, 0);
            if (full && wait == TKursdienst::RoomRetryMs && d.Waiting() == 1)
                full = false; // the kernel took the bytes meanwhile
            now += wait;
            continue;
        }
        if (peer == 2) {
            EXPECT_EQ(reply.substr(0, 5), "09 0 ");
            order.push_back("chunk");
            continue;
        }
        ASSERT_FALSE(full) << "nothing into a full connection";
        ASSERT_EQ(reply.substr(0, 3), "29 ");
        const std::string digest = reply.substr(3, 64);
        const std::size_t space = reply.find(' ', 68);
        const auto n = std::stoul(reply.substr(68, space - 68));
        const auto bytes = Kurspaket::FromBase64(std::string_view(reply).substr(space + 1));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(n * Kurspaket::ChunkBytes, got[digest].size()) << "in order";
        got[digest] += *bytes;
        EXPECT_EQ(served.Last, got[digest].size() == set.Hole(digest == a ? 0 : 2).Packed.size());
        if (order.empty() || order.back() != digest)
            order.push_back(digest);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"chunk", c, a})) << "whole holes, in the order asked";
    EXPECT_EQ(got[a], set.Hole(0).Packed);
    EXPECT_EQ(got[c], set.Hole(2).Packed);
    EXPECT_FALSE(d.Streaming(1)) << "done";

    // A new SENDHOLES replaces the last; an empty one ends it; a connection that goes takes it along.
    ASSERT_TRUE(d.Stream(1, c, reply));
    ASSERT_TRUE(d.Stream(1, a, reply));
    EXPECT_EQ(d.Waiting(), 1u);
    ASSERT_TRUE(d.Stream(1, "", reply));
    EXPECT_EQ(d.Waiting(), 0u);
    ASSERT_TRUE(d.Stream(3, a, reply));
    d.Forget(3);
    EXPECT_EQ(d.Waiting(), 0u);
    EXPECT_EQ(d.Next(now + 1000, reply, room), 0u);
}

} // namespace

namespace {

// A connection that streamed at one table and went on to another takes its
// stream along when it goes: the first table's set sends it nothing more.
TEST(Bahnen, AStreamGoesWithItsConnectionFromATableItLeft) {
    TServerFixture::TOptions o;
    o.Listen = false; // the queue waits: no loop hands its chunks out
    o.MoreCourses = {"wald.bmp"};
    TServerFixture f(o);
    TLine anna(*f.Server, 1000);
    Play(anna, {{"NEWTABLE t1 wald.bmp", "00 OK"}, {"JOIN Anna", "01 clBlue wald.bmp"}});
    TLine c(*f.Server, 1001);
    EXPECT_EQ(c.Ask("TABLE t1"), "00 OK");
    const std::string holes = c.Ask("HOLES");
    ASSERT_EQ(holes.substr(0, 5), "19 1 ");
    const std::string digest = holes.substr(holes.rfind(' ') + 1, 64);
    EXPECT_EQ(c.Ask("SENDHOLES " + digest), "00 OK");
    const TKursdienst* wald = nullptr;
    for (const TSpieltisch* t : f.Server->Tables())
        if (&t->Downloads() != &f.Server->Downloads())
            wald = &t->Downloads();
    ASSERT_NE(wald, nullptr);
    EXPECT_EQ(wald->Streams(), 1u);
    EXPECT_EQ(c.Ask("TABLE main"), "00 OK");
    EXPECT_EQ(wald->Streams(), 1u) << "moving on alone keeps it (the client may come back)";
    c.Drop();
    EXPECT_EQ(wald->Streams(), 0u);
    EXPECT_EQ(wald->Waiting(), 0u);
}

} // namespace

// The client's download of a course: chunks asked for ahead of the replies,
// the stream checked before use, the cache by digest, and the old server.
#include "RecordedGame.h"
#include "U_Kurspaket.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using P = TPuttpartie;

// Plays the server's side of a course download against a recorded client. SetUp makes a noisy
// course file, Join brings the client to the point where it asks for the course, Describe answers
// with the course's digest and sizes, and Serve feeds the chunks until the client asks for no
// more. Replies carry no request id, so a test must feed them in the order the requests went out.
// Both folders are fresh for each test; clients made within one test share the cache.
struct TKursabrufTest : ::testing::Test {
    static constexpr std::size_t Chunk = 300;
    QTemporaryDir Dir;   // the working folder's stand-in
    QTemporaryDir Cache; // the cache folder
    std::string Bytes;   // the server's course file

    void SetUp() override {
        // Noise, so that the stream takes many chunks.
        QImage img = ClientCourse(60, 50);
        // Colours the inner 40 by 30 pixels and leaves a border of 10 as ClientCourse drew it. The
        // pixel (10, 10) gets red 2240 % 199 = 51 and green 470 % 211 + 30 = 78, so neighbours
        // differ and the file packs badly.
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 50; ++x)
                img.setPixel(x, y, qRgb((x * 73 + y * 151) % 199, (x * 37 + y * y) % 211 + 30, 9));
        ASSERT_TRUE(img.save(Dir.filePath("kurs.bmp"), "BMP"));
        // Reads the file back rather than using the image: digest and sizes are those of the bytes
        // on disk, header included.
        QFile f(Dir.filePath("kurs.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Bytes = f.readAll().toStdString();
    }
    // Greeted and joined; returns what went out after the JOIN's reply.
    std::vector<std::string> Join(TRecordedGame& G) {
        // The fallback folder holds the very file that is named, so a client that took it from
        // there would send no GETCOURSE and the tests would notice.
        G->SetCourseFallbackDir(Dir.path().toStdString());
        G->SetCourseCacheDir(Cache.path().toStdString());
        G->SendHello();
        G.Feed("00 OK");
        G->SendJoin("Beta");
        // Drops HELLO and JOIN, so that only what the JOIN's reply sets off is returned.
        G.TakeSent();
        G.Feed("01 clRed kurs.bmp");
        return G.TakeSent();
    }
    // Builds the line "08 digest file-bytes packed-bytes chunk width height name". Nothing is
    // checked against the real file, so a test can name sizes, a digest or a name that do not fit
    // it.
    static std::string Describe(const std::string& Digest, std::size_t FileBytes, std::size_t Packed,
                                const std::string& Name = "kurs.bmp", int W = 60, int H = 50) {
        return "08 " + Digest + " " + std::to_string(FileBytes) + " " + std::to_string(Packed) + " " +
               std::to_string(Chunk) + " " + std::to_string(W) + " " + std::to_string(H) + " " + Name;
    }
    // GETCOURSE's reply, then GETCARD's; what went out after them.
    static std::vector<std::string> Describe(TRecordedGame& G, const std::string& Line) {
        // The card's reply must follow at once, because GETCARD went out behind GETCOURSE and
        // would otherwise take the first chunk's reply as its own.
        G.Feed(Line);
        G.Feed("10 1 1 3 Beta -");
        return G.TakeSent();
    }
    // Answers every GETCHUNK that went out from Stream, until none is left.
    static void Serve(TRecordedGame& G, const std::string& Stream, std::vector<std::string> Sent) {
        // Sent grows while it is walked, as each reply may let another GETCHUNK out; hence the
        // index instead of iterators. The reference to the line is not used after the push_back,
        // which may move the strings.
        for (std::size_t i = 0; i < Sent.size(); ++i) {
            const std::string& line = Sent[i];
            if (line.rfind("GETCHUNK ", 0) != 0)
                continue;
            // The chunk's number stands after the last space. The last chunk is simply shorter: of
            // 2500 bytes, number 8 gets the 100 from 2400 on. A number past the stream's end would
            // make substr throw.
            const std::size_t n = std::stoul(line.substr(line.rfind(' ') + 1));
            G.Feed("09 " + std::to_string(n) + " " + Kurspaket::ToBase64(Stream.substr(n * Chunk, Chunk)));
            for (const std::string& more : G.TakeSent())
                Sent.push_back(more);
        }
    }
    // A cached course is named by its digest plus ".bmp", whatever name the server gave it.
    bool InCache(const std::string& Digest) const {
        return QFile::exists(Cache.filePath(QString::fromStdString(Digest) + ".bmp"));
    }
};

TEST_F(TKursabrufTest, FetchesTheChunksAheadChecksThemAndKeepsTheCourseByDigest) {
    TRecordedGame g;
    EXPECT_EQ(Join(g), (std::vector<std::string>{"GETCOURSE", "GETCARD"}));
    const std::string packed = Kurspaket::Pack(Bytes);
    const std::string digest = Kurspaket::Digest(Bytes);
    // With no more chunks than this, all requests would go out in the first flight and nothing
    // would show that replies draw further ones.
    ASSERT_GT(packed.size(), TKursabruf::Ahead * Chunk)
        << "the fixture needs more chunks than are asked ahead";
    // The name given here climbs out of the folder. The course must still end up as the one file
    // named by its digest, which the checks below look for.
    const std::vector<std::string> first =
        Describe(g, Describe(digest, Bytes.size(), packed.size(), "../../etc/passwd"));
    ASSERT_EQ(first.size(), std::size_t(TKursabruf::Ahead));
    EXPECT_EQ(first[0], "GETCHUNK " + digest + " 0");
    EXPECT_TRUE(g->GetFetching());
    EXPECT_FALSE(g->GetCourseLoaded());
    Serve(g, packed, first);
    EXPECT_TRUE(g.Errors.empty()) << g.Errors.front();
    EXPECT_TRUE(g->GetCourseLoaded());
    EXPECT_FALSE(g->GetFetching());
    EXPECT_EQ(g->GetCourse().Width(), 60);
    EXPECT_TRUE(InCache(digest));
    EXPECT_EQ(QDir(Cache.path()).entryList(QDir::Files).size(), 1) << "nothing under the server's name";
    EXPECT_EQ(g->GetDownload().Received(), 0) << "the stream is let go once stored";

    // The next client with this cache asks for no chunk at all.
    TRecordedGame again;
    // Same cache, new client: the digest in the reply to GETCOURSE is enough to find the file, so
    // the course is loaded before any chunk is served.
    Join(again);
    EXPECT_TRUE(Describe(again, Describe(digest, Bytes.size(), packed.size())).empty());
    EXPECT_TRUE(again->GetCourseLoaded());
    EXPECT_TRUE(again.Errors.empty());
}

// A spectator has no JOIN reply: once subscribed it fetches the course GETMAP named, as a player would.
TEST_F(TKursabrufTest, ASpectatorFetchesTheCourseOnceSubscribed) {
    TRecordedGame g;
    g->SetCourseCacheDir(Cache.path().toStdString());
    g->SendHello();
    g.Feed("00 OK");
    g->RequestMap();
    g->SendSubscribe("Zoe");
    g.TakeSent();
    g.Feed("02 kurs.bmp");
    EXPECT_FALSE(g->GetCourseLoaded()) << "not from the folders while a cache is set";
    // The reply to the subscription plays the part of the JOIN's reply: only now do the two
    // requests go out.
    g.Feed("13 0");
    EXPECT_EQ(g.TakeSent(), (std::vector<std::string>{"GETCOURSE", "GETCARD"}));
    const std::string packed = Kurspaket::Pack(Bytes);
    Serve(g, packed, Describe(g, Describe(Kurspaket::Digest(Bytes), Bytes.size(), packed.size())));
    EXPECT_TRUE(g->GetCourseLoaded());
    EXPECT_EQ(g->GetCourse().Width(), 60);
    EXPECT_TRUE(g.Errors.empty()) << g.Errors.front();
}

// "58 BUSY": the server's download budget is spent; the chunk is asked for
// again at the next tick, and nothing new goes out before it.
TEST_F(TKursabrufTest, ABusyChunkIsAskedAgainAtTheNextTickAndMayComeLate) {
    TRecordedGame g;
    Join(g);
    const std::string packed = Kurspaket::Pack(Bytes);
    const std::string digest = Kurspaket::Digest(Bytes);
    std::vector<std::string> sent = Describe(g, Describe(digest, Bytes.size(), packed.size()));
    ASSERT_EQ(sent.size(), std::size_t(TKursabruf::Ahead));
    // The line names no chunk; it answers the oldest open request, which is chunk 0.
    g.Feed("58 BUSY"); // chunk 0
    EXPECT_TRUE(g.TakeSent().empty()) << "nothing new while the server is busy";
    // Chunk 0 has had its answer, so Serve must not feed it now. The other requests are still open
    // and are answered in their order.
    sent.erase(sent.begin());
    Serve(g, packed, sent); // chunks 1 to 7 come before 0
    EXPECT_FALSE(g->GetCourseLoaded());
    // Stands for the tick: chunk 0 is asked for again, and Serve then follows the requests to the
    // end of the stream.
    g->RetryChunks();
    Serve(g, packed, g.TakeSent());
    EXPECT_TRUE(g.Errors.empty()) << g.Errors.front();
    EXPECT_TRUE(g->GetCourseLoaded());
    EXPECT_TRUE(InCache(digest));
}

// What arrives is used only when it is whole and has the digest named.
TEST_F(TKursabrufTest, ABadStreamIsRefusedAndNeverCached) {
    const std::string packed = Kurspaket::Pack(Bytes);
    const std::string digest = Kurspaket::Digest(Bytes);
    // The description of this case names the shortened length too, so the count of bytes received
    // is right and only unpacking can show that the end is missing.
    const std::string cut = packed.substr(0, packed.size() - 7);
    // Each case breaks one thing: a whole stream under the digest of other bytes, a stream without
    // its last 7 bytes, and one that unpacks to a byte more than was named. Error is a part of the
    // message expected.
    struct TCase {
        const char* What;
        std::string Describe;
        std::string Stream;
        std::string Error;
    } cases[] = {
        {"another digest", Describe(Kurspaket::Digest("x"), Bytes.size(), packed.size()), packed,
         "Prüfsumme"},
        {"a truncated stream", Describe(digest, Bytes.size(), cut.size()), cut, "unvollständig"},
        {"more bytes than named", Describe(digest, Bytes.size() - 1, packed.size()), packed, "unvollständig"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new client each time but one cache for all cases, so the folder found empty also
        // speaks for the cases before.
        TRecordedGame g;
        Join(g);
        Serve(g, c.Stream, Describe(g, c.Describe));
        ASSERT_EQ(g.Errors.size(), 1u);
        EXPECT_NE(g.Errors[0].find(c.Error), std::string::npos) << g.Errors[0];
        EXPECT_FALSE(g->GetCourseLoaded());
        EXPECT_TRUE(QDir(Cache.path()).entryList(QDir::Files).isEmpty());
    }
}

// The set's holes streamed (HOLES, SENDHOLES): asked for with JOIN, the
// cached one left out, the current one first, and not a chunk asked for; an
// older server answers HOLES "98" and is fetched from chunk by chunk.
struct TStreamTest : TKursabrufTest {
    std::string Other; // a second hole's file
    std::string Packed, Digest, OtherPacked, OtherDigest;
    void SetUp() override {
        // The base goes first: it writes the file and fills Bytes, from which Packed and Digest
        // are made below.
        TKursabrufTest::SetUp();
        ASSERT_TRUE(ClientCourse(40, 30).save(Dir.filePath("b.bmp"), "BMP"));
        QFile f(Dir.filePath("b.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Other = f.readAll().toStdString();
        Packed = Kurspaket::Pack(Bytes);
        Digest = Kurspaket::Digest(Bytes);
        OtherPacked = Kurspaket::Pack(Other);
        OtherDigest = Kurspaket::Digest(Other);
    }
    // HOLES's reply: the other hole first, this fixture's current as the second.
    std::string Holes() const {
        // Each hole is one word, "digest,file-bytes,packed-bytes,width,height", after the count of
        // holes and the chunk size. The current hole is listed second on purpose: a client that
        // merely kept the list's order would be found out.
        return "19 2 " + std::to_string(Chunk) + " " + OtherDigest + "," + std::to_string(Other.size()) +
               "," + std::to_string(OtherPacked.size()) + ",40,30 " + Digest + "," +
               std::to_string(Bytes.size()) + "," + std::to_string(Packed.size()) + ",60,50";
    }
    // Cuts a packed hole into the lines the server sends unasked, "29 digest number base64",
    // numbered from 0. A stream of 700 bytes gives the numbers 0, 1 and 2 with 300, 300 and 100
    // bytes.
    static std::vector<std::string> Streamed(const std::string& D, const std::string& Stream) {
        std::vector<std::string> lines;
        for (std::size_t at = 0, n = 0; at < Stream.size(); at += Chunk, ++n)
            lines.push_back("29 " + D + " " + std::to_string(n) + " " +
                            Kurspaket::ToBase64(Stream.substr(at, Chunk)));
        return lines;
    }
    // Greeted, JOIN with HOLES, both answered; what went out after them.
    std::vector<std::string> Join(TRecordedGame& G, const std::string& HolesReply) {
        // Must be set before the JOIN, since HOLES leaves together with it. This Join hides the
        // base's one, so tests of this fixture have to pass the reply to HOLES.
        G->SetStreamCourses(true);
        G->SetCourseFallbackDir(Dir.path().toStdString());
        G->SetCourseCacheDir(Cache.path().toStdString());
        G->SendHello();
        G.Feed("00 OK");
        G.TakeSent();
        G->SendJoin("Beta");
        EXPECT_EQ(G.TakeSent(), (std::vector<std::string>{"JOIN Beta", "HOLES"})) << "one flight";
        // Answered in the order sent, JOIN before HOLES.
        G.Feed("01 clRed kurs.bmp");
        G.Feed(HolesReply);
        return G.TakeSent();
    }
};

TEST_F(TStreamTest, TheMissingHolesComeStreamedAndAnOldServerIsAskedChunkByChunk) {
    ASSERT_TRUE(QDir().mkpath(Cache.path()));
    // Puts the other hole into the cache by hand, under the name a download would have given it.
    QFile cached(Cache.filePath(QString::fromStdString(OtherDigest) + ".bmp"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(Other.data(), qint64(Other.size()));
    cached.close();

    TRecordedGame g;
    EXPECT_EQ(Join(g, Holes()), (std::vector<std::string>{"GETCOURSE", "GETCARD", "SENDHOLES " + Digest}))
        << "the cached hole is not asked for";
    // The description comes while the hole is already on order by SENDHOLES, so it must not start
    // a second download of the same bytes.
    EXPECT_TRUE(Describe(g, Describe(Digest, Bytes.size(), Packed.size())).empty()) << "no GETCHUNK";
    EXPECT_TRUE(g->GetFetching());
    // This answers SENDHOLES; the lines after it are no replies and use up no open request.
    g.Feed("00 OK");
    for (const std::string& line : Streamed(Digest, Packed)) {
        // Checked before each line, the last included: the course counts as loaded only when the
        // stream is complete.
        EXPECT_FALSE(g->GetCourseLoaded());
        g.Feed(line);
    }
    EXPECT_TRUE(g.Errors.empty()) << g.Errors.front();
    EXPECT_TRUE(g->GetCourseLoaded());
    EXPECT_EQ(g->GetCourse().Width(), 60);
    EXPECT_TRUE(InCache(Digest));
    EXPECT_FALSE(g->GetStreaming());
    g.Feed(Streamed(OtherDigest, OtherPacked)[0]); // a hole not asked for: ignored, not a reply
    EXPECT_TRUE(g.TakeSent().empty());
    EXPECT_TRUE(g.Errors.empty()) << g.Errors.front();

    // Without this the next client would find the course from the run above in the cache and ask
    // for no chunk.
    QDir(Cache.path()).removeRecursively();
    TRecordedGame old;
    EXPECT_EQ(Join(old, "98 UNKNOWN-COMMAND"), (std::vector<std::string>{"GETCOURSE", "GETCARD"}));
    const std::vector<std::string> asked = Describe(old, Describe(Digest, Bytes.size(), Packed.size()));
    ASSERT_EQ(asked.size(), std::size_t(TKursabruf::Ahead));
    EXPECT_EQ(asked[0], "GETCHUNK " + Digest + " 0");
}

// A stream that comes broken, out of order or short is refused by name and
// never cached; the hole after a refused one still comes.
TEST_F(TStreamTest, ABrokenOrShortStreamIsRefusedAndNeverCached) {
    std::vector<std::string> good = Streamed(Digest, Packed);
    // The cases below swap the chunks 1 and 2 and leave chunk 0 in its place, which takes at least
    // three.
    ASSERT_GE(good.size(), 3u);
    std::string flipped = Packed;
    // The XOR always changes the byte but not the length, so order, count and encoding stay right
    // and only the content is wrong.
    flipped[Packed.size() / 2] = char(flipped[Packed.size() / 2] ^ 0x55);
    std::vector<std::string> outOfOrder = good;
    std::swap(outOfOrder[1], outOfOrder[2]);
    std::vector<std::string> broken = good;
    // Right digest and right number, but "!!" is not Base64: the fault lies in the chunk's data
    // alone.
    broken[1] = "29 " + Digest + " 1 !!";
    // No line says that a hole is over too soon; the client learns it from the first line of the
    // next hole.
    std::vector<std::string> shortOne(good.begin(), good.end() - 1);
    struct TCase {
        const char* What;
        std::vector<std::string> Lines;
        std::string Error;
    } cases[] = {
        {"a chunk out of order", outOfOrder, "außer der Reihe"},
        {"a broken chunk", broken, "beschädigt"},
        {"changed bytes", Streamed(Digest, flipped), "Bahn"},
        {"short: the next hole begins", shortOne, "unvollständig"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Removes the folder itself, not just its files, so the client has to make it again before
        // it can store the second hole.
        QDir(Cache.path()).removeRecursively();
        TRecordedGame g;
        // With nothing cached both holes are asked for, the current one first although HOLES
        // listed it last.
        ASSERT_EQ(Join(g, Holes()).back(), "SENDHOLES " + Digest + " " + OtherDigest);
        Describe(g, Describe(Digest, Bytes.size(), Packed.size()));
        g.Feed("00 OK");
        for (const std::string& line : c.Lines)
            g.Feed(line);
        for (const std::string& line : Streamed(OtherDigest, OtherPacked))
            g.Feed(line);
        // One error for the whole hole: the lines of it that still come after the refused one must
        // pass without another.
        ASSERT_EQ(g.Errors.size(), 1u);
        EXPECT_NE(g.Errors[0].find(c.Error), std::string::npos) << g.Errors[0];
        EXPECT_FALSE(g->GetCourseLoaded());
        EXPECT_FALSE(InCache(Digest));
        EXPECT_TRUE(InCache(OtherDigest)) << "the stream goes on with the next hole";
        EXPECT_TRUE(g.TakeSent().empty()) << "nothing asked again meanwhile";
    }
}

TEST_F(TKursabrufTest, RefusesWhatItWillNotDecodeOrReadWithoutAsking) {
    const std::string digest = Kurspaket::Digest(Bytes);
    // The rows are a side of 8193, a file of 300 << 20 = 314572800 bytes, 900000 packed bytes for
    // a file of 1000, a line that ends after the sizes, a path in the digest's place, and courses
    // with no bytes, no width or no height. All are judged from the description alone, before a
    // chunk is asked for.
    struct TCase {
        std::string Line;
        std::string Error;
    } cases[] = {
        {Describe(digest, 1000, 900, "gross.bmp", 8193, 10), "zu groß"},
        {Describe(digest, 300u << 20, 1000, "gross.bmp", 8192, 8192), "zu groß"},
        {Describe(digest, 1000, 900000), "unstimmig"},
        {"08 " + digest + " 1000 900", "unlesbar"},
        {"08 ../kurs.bmp 1000 900 300 10 10 kurs.bmp", "unlesbar"},
        {Describe(Kurspaket::Digest(""), 0, Kurspaket::Pack("").size(), "leer.bmp", 0, 0), "ist leer"},
        {Describe(digest, Bytes.size(), 900, "kurs.bmp", 0, 50), "ist leer"},
        {Describe(digest, Bytes.size(), 900, "kurs.bmp", 60, 0), "ist leer"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TRecordedGame g;
        Join(g);
        // Nothing may go out: the refusal comes before the first GETCHUNK.
        EXPECT_TRUE(Describe(g, c.Line).empty());
        ASSERT_EQ(g.Errors.size(), 1u);
        EXPECT_NE(g.Errors[0].find(c.Error), std::string::npos) << g.Errors[0];
    }
    TRecordedGame g;
    Join(g);
    Describe(g, Describe(digest, Bytes.size(), Kurspaket::Pack(Bytes).size()));
    // Refuses the oldest chunk request while others are still open; that one reply ends the whole
    // download with a single error.
    g.Feed("56 NO SUCH COURSE");
    ASSERT_EQ(g.Errors.size(), 1u);
    EXPECT_FALSE(g->GetFetching());
}

// An old server knows neither request: the named file from the folders, as before.
TEST_F(TKursabrufTest, AnOldServersUnknownCommandLoadsTheNamedFile) {
    TRecordedGame g;
    Join(g);
    // The first answers GETCOURSE, the second GETCARD. Neither is an error for the player, and the
    // file comes from the fallback folder that Join set.
    g.Feed("98 UNKNOWN-COMMAND");
    g.Feed("98 UNKNOWN-COMMAND");
    EXPECT_TRUE(g.Errors.empty());
    EXPECT_TRUE(g->GetCourseLoaded());
    EXPECT_TRUE(g->GetCourseUnknown());
    EXPECT_TRUE(g->GetCardUnknown());
    // Once refused as unknown, a request is not sent again: the call returns false and nothing
    // goes out.
    EXPECT_FALSE(g->RequestCourse());
    EXPECT_FALSE(g->RequestCard());
    EXPECT_TRUE(g.TakeSent().empty());
}

TEST(Karte, ReadsTheCardAndRanksByTotal) {
    // Hole 2 of 3 with the pars 2, 3 and 4, then a name and its strokes for each player. A "-" is
    // a hole not yet played and adds nothing: bert has 3 + 5 = 8, anna and carl 2 + 1 = 3. Those
    // two share place 1, and bert comes third, not second.
    const auto k = ParseKarte("2 3 2,3,4 anna 2,1,- bert 3,5,- carl 2,1,-");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Hole, 2);
    EXPECT_EQ(k->Holes, 3);
    EXPECT_EQ(k->ParTotal(), 9);
    EXPECT_EQ(k->Rows[1].Total(), 8);
    EXPECT_EQ(k->Places(), (std::vector<int>{1, 3, 1}));
    // In turn: nothing at all, hole 0, hole 4 of 3, a par too few, a name without strokes, a
    // stroke count too few and one too many, a par that is no number, a negative count, and "-" as
    // a par, which only strokes may have.
    for (const char* bad : {"", "0 3 2,3,4", "4 3 2,3,4", "1 3 2,3", "1 3 2,3,4 anna", "1 3 2,3,4 anna 1,2",
                            "1 3 2,3,4 anna 1,2,3,4", "1 3 2,3,x", "1 2 2,3 anna -1,2", "1 1 - anna 1"})
        EXPECT_FALSE(ParseKarte(bad)) << bad;
}

} // namespace

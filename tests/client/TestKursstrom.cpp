// The default set through the delay proxy (tools/Verzoegerung, 50 ms each
// way): a client that streams has all nine holes after HELLO, JOIN with
// HOLES, and one flight of GETCOURSE, GETCARD and SENDHOLES, without a single
// GETCHUNK; one that does not is served chunk by chunk as before.
#include "RecordedGame.h"
#include "TestServer.h"
#include "TestWait.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using P = TPuttpartie;
using R = P::TRequest;

struct TProxy {
    QProcess Process;
    std::uint16_t Port = 0;
    explicit TProxy(std::uint16_t To) {
        Process.start(VERZOEGERUNG_BIN, {"--listen", "0", "--to", QString::number(To), "--delay", "50"});
        if (!Process.waitForReadyRead(10000))
            return;
        const auto m = QRegularExpression("Port (\\d+)").match(QString::fromUtf8(Process.readLine()));
        Port = m.hasMatch() ? std::uint16_t(m.captured(1).toUInt()) : 0;
    }
    ~TProxy() {
        Process.kill();
        Process.waitForFinished(5000);
    }
};

// Joins through Proxy with an empty cache; the requests in the order answered.
std::vector<R> Fetch(std::uint16_t Port, bool Stream, const QString& Cache, TRecordedGame*& Out,
                     const std::string& Name) {
    static std::vector<std::unique_ptr<TRecordedGame>> kept; // live until the test's end
    kept.push_back(std::make_unique<TRecordedGame>("127.0.0.1", Port));
    TRecordedGame& g = *kept.back();
    Out = &g;
    std::vector<R> answered;
    g->OnReply = [&answered](R Which) { answered.push_back(Which); };
    g->SetCourseCacheDir(Cache.toStdString());
    g->SetStreamCourses(Stream);
    EXPECT_TRUE(WaitUntil([&] { return g->IsConnected(); }));
    g->SendHello();
    EXPECT_TRUE(WaitUntil([&] { return g->GetState() == P::StGreeted; }));
    g->SendJoin(Name);
    QTimer tick; // the session's tick: chunks the server was busy for are asked again
    QObject::connect(&tick, &QTimer::timeout, [&g] { g->RetryChunks(); });
    tick.start(25);
    EXPECT_TRUE(WaitUntil(
        [&] { return g->GetCourseLoaded() && !g->GetStreaming() && g->GetOutstanding() == 0; }, 60000));
    g->OnReply = nullptr;
    return answered;
}

TEST(Kursstrom, TheSetArrivesInThreeFlightsThroughTheDelayProxyAndAnOldClientAsBefore) {
    TServerFixture::TOptions options;
    options.CourseSet = PUTT_COURSES_DIR "/platz";
    options.RealClock = true;
    TServerFixture server(options);
    TProxy proxy(server.Port());
    ASSERT_NE(proxy.Port, 0) << "the delay proxy did not start";
    const int holes = int(QDir(PUTT_COURSES_DIR "/platz").entryList({"*.bmp"}, QDir::Files).size());
    ASSERT_EQ(holes, 9);

    QTemporaryDir streamed;
    TRecordedGame* g = nullptr;
    EXPECT_EQ(Fetch(proxy.Port, true, streamed.path(), g, "Anna"),
              (std::vector<R>{R::Hello, R::Join, R::Holes, R::Course, R::Card, R::SendHoles}));
    EXPECT_TRUE(g->Errors.empty()) << g->Errors.front();
    EXPECT_EQ(QDir(streamed.path()).entryList({"*.bmp"}, QDir::Files).size(), holes) << "the whole set";
    const QImage first(PUTT_COURSES_DIR "/platz/" + QDir(PUTT_COURSES_DIR "/platz").entryList({"*.bmp"})[0]);
    EXPECT_EQ((*g)->GetCourse().Width(), first.width()) << "the first hole";

    QTemporaryDir old;
    const std::vector<R> asked = Fetch(proxy.Port, false, old.path(), g, "Bert");
    EXPECT_TRUE(g->Errors.empty()) << g->Errors.front();
    ASSERT_GE(asked.size(), 5u);
    EXPECT_EQ(std::vector<R>(asked.begin(), asked.begin() + 4),
              (std::vector<R>{R::Hello, R::Join, R::Course, R::Card}))
        << "no HOLES";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), R::Chunk), std::ptrdiff_t(asked.size() - 4));
    EXPECT_EQ(QDir(old.path()).entryList({"*.bmp"}, QDir::Files).size(), 1) << "the current hole only";

    // The streamed cache serves the next client: HOLES asks for nothing more.
    const std::vector<R> again = Fetch(proxy.Port, true, streamed.path(), g, "Cleo");
    EXPECT_EQ(again, (std::vector<R>{R::Hello, R::Join, R::Holes, R::Course, R::Card}));
}

} // namespace

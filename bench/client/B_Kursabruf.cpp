// Fetching the server's current hole into an empty cache, for
// bench/course-download. Once: a client joins and prints the milliseconds
// from its HELLO to the course being loaded and the bytes that came:
//
//   ms=<milliseconds> packed=<bytes of the stream> bytes=<bytes of the file>
//
// --stream: the set's holes come streamed (HOLES, SENDHOLES); it prints
// once the current hole is loaded and every hole of the set is in the cache,
// with holes=<files in the cache> and requests=<request lines sent>.
//
// --loop S: a fetcher without a slot fetches the course again and again for
// S seconds with the client's own download (chunks ahead, a busy chunk asked
// for again at the next 25 ms tick), each time into an empty cache, and
// prints the courses fetched and the milliseconds until the first was in:
//
//   fetched=<courses> seconds=<S> first=<milliseconds>
//
// With --stream too, each course is asked for with HOLES and SENDHOLES and
// comes streamed.
//
//   bench_kursabruf --port PORT [--name NAME] [--stream] [--loop S]
#include "U_Kursabruf.h"
#include "U_Kursstrom.h"
#include "U_Protokoll.h"
#include "U_Puttpartie.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// HELLO, then GETCOURSE and its chunks over and over; no JOIN, so a table
// full of players leaves room for any number of fetchers.
class TFetcher : public TClient {
public:
    TFetcher(std::uint16_t Port, bool Stream) : TClient("127.0.0.1", Port), FStream(Stream) {}
    int Fetched = 0;
    qint64 FirstMs = -1;
    QElapsedTimer Clock;
    std::string Error;

    void Tick() {
        for (const std::string& line : FAbruf.Retry())
            Send(line);
    }

protected:
    void ConnectionEstablished() override { Send("HELLO " + std::string(Protokoll::Version)); }
    void ConnectionFailed(const std::string& Message) override { Fail(Message); }
    void ConnectionLost(const std::string& Message) override { Fail(Message); }
    void LineReceived(std::string_view Line) override {
        const std::string_view rest = Line.size() > 3 ? Line.substr(3) : std::string_view();
        if (Line == Protokoll::ReplyOk) {
            if (!std::exchange(FAskedHoles, false))
                Again(); // HELLO's; SENDHOLES's is followed by the chunks
        } else if (Line.substr(0, 3) == "19 ") {
            const std::string ask = FStrom.Begin(rest);
            if (ask.empty())
                Fail("HOLES: " + (FStrom.Error().empty() ? std::string("nichts zu holen") : FStrom.Error()));
            FAskedHoles = true;
            Send(ask);
        } else if (Line.substr(0, 3) == "29 ") {
            const TKursstrom::TResult r = FStrom.Chunk(rest);
            if (r == TKursstrom::TResult::Failed)
                Fail(FStrom.Error());
            else if (r == TKursstrom::TResult::Done && !FStrom.Active())
                Moved(TKursabruf::TStatus::Ready);
        } else if (Line.substr(0, 3) == "08 ") {
            Moved(FAbruf.Begin(rest));
        } else if (Line.substr(0, 3) == "09 ") {
            Moved(FAbruf.Chunk(rest));
        } else if (Line == Protokoll::ReplyBusy) {
            FAbruf.Busy();
        } else {
            Fail("unerwartet: " + std::string(Line.substr(0, 80)));
        }
    }

private:
    void Again() {
        FCache = std::make_unique<QTemporaryDir>();
        FAbruf.SetCacheDir(FCache->path().toStdString());
        FStrom.SetCacheDir(FCache->path().toStdString());
        Send(FStream ? Protokoll::CmdHoles : Protokoll::CmdGetCourse);
    }
    void Moved(TKursabruf::TStatus Status) {
        if (Status == TKursabruf::TStatus::Ready) {
            if (++Fetched == 1)
                FirstMs = Clock.elapsed();
            Again();
        } else if (Status == TKursabruf::TStatus::Failed) {
            Fail(FAbruf.Error());
        } else {
            for (const std::string& line : FAbruf.NextRequests())
                Send(line);
        }
    }
    void Fail(const std::string& Message) {
        if (Error.empty())
            Error = Message;
        QCoreApplication::exit(1);
    }

    TKursabruf FAbruf;
    TKursstrom FStrom;
    bool FStream;
    bool FAskedHoles = false;
    std::unique_ptr<QTemporaryDir> FCache;
};

int Loop(std::uint16_t Port, int Seconds, bool Stream) {
    TFetcher fetcher(Port, Stream);
    fetcher.Clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&fetcher] { fetcher.Tick(); });
    tick.start(25);
    QTimer::singleShot(Seconds * 1000, [] { QCoreApplication::exit(0); });
    const int rc = QCoreApplication::exec();
    if (rc != 0) {
        std::fprintf(stderr, "bench_kursabruf: %s\n", fetcher.Error.c_str());
        return rc;
    }
    std::printf("fetched=%d seconds=%d first=%lld\n", fetcher.Fetched, Seconds,
                static_cast<long long>(fetcher.FirstMs));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::uint16_t port = 0;
    int loop = 0;
    std::string name = "Abruf";
    bool stream = false;
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i] == "--stream")
            stream = true;
    for (qsizetype i = 1; i + 1 < args.size(); i += args[i] == "--stream" ? 1 : 2) {
        if (args[i] == "--stream")
            continue;
        if (args[i] == "--port")
            port = std::uint16_t(args[i + 1].toUInt());
        else if (args[i] == "--name")
            name = args[i + 1].toStdString();
        else if (args[i] == "--loop")
            loop = args[i + 1].toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "bench_kursabruf --port PORT [--name NAME] [--stream] [--loop S]\n");
        return 2;
    }
    if (loop > 0)
        return Loop(port, loop, stream);
    QTemporaryDir cache;
    TPuttpartie game("127.0.0.1", port);
    game.SetCourseCacheDir(cache.path().toStdString());
    game.SetStreamCourses(stream);
    QElapsedTimer clock;
    int status = 1;
    game.OnError = [&](const std::string& Message) {
        std::fprintf(stderr, "bench_kursabruf: %s\n", Message.c_str());
        QCoreApplication::exit(1);
    };
    game.OnLinkChanged = [&] {
        if (game.GetLink() == TClient::TLink::Connected && game.GetState() == TPuttpartie::StInitial) {
            clock.start();
            game.SendHello();
        } else if (game.GetLink() != TClient::TLink::Connected) {
            QCoreApplication::exit(1);
        }
    };
    bool done = false;
    auto finished = [&] {
        // Streamed: the set's other holes may still be coming.
        if (done || !game.GetCourseLoaded() || game.GetStreaming() ||
            game.IsOutstanding(TPuttpartie::TRequest::Holes) ||
            game.IsOutstanding(TPuttpartie::TRequest::SendHoles))
            return;
        done = true;
        const TKursabruf& d = game.GetDownload();
        const qsizetype holes = QDir(cache.path()).entryList({"*.bmp"}, QDir::Files).size();
        std::printf("ms=%lld packed=%lld bytes=%lld holes=%lld requests=%llu\n",
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(d.Course().Packed),
                    static_cast<long long>(d.Course().Bytes), static_cast<long long>(holes),
                    static_cast<unsigned long long>(game.GetAnsweredCount()));
        status = 0;
        QCoreApplication::exit(0);
    };
    game.OnReply = [&](TPuttpartie::TRequest Answered) {
        if (Answered == TPuttpartie::TRequest::Hello) {
            game.SendJoin(name);
            return;
        }
        finished();
    };
    game.OnPushed = [&](int) { finished(); };
    // The session's tick: chunks the server was busy for are asked for again.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&game] { game.RetryChunks(); });
    tick.start(25);
    QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(1); });
    const int rc = QCoreApplication::exec();
    return rc == 0 ? status : rc;
}

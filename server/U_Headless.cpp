#include "U_Headless.h"

#include "U_Ablage.h"
#include "U_Ansage.h"
#include "U_Dienst.h"
#include "U_Kurs.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"
#include "U_Spielfeld.h"
#include "U_Takt.h"
#include "U_WebPort.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/epoll.h>
#include <thread>
#include <unistd.h>

namespace {

// Standard output through a writer thread, so that a reader that stops
// reading (a full pipe, a stopped terminal) never stalls the game: lines are
// handed over at least every 100 ms; while the writer is stuck and MaxQueued
// bytes wait, further lines are dropped, and the count of dropped lines is
// written once the writer takes lines again.
class TStdoutLog : public TLog {
public:
    static constexpr std::size_t MaxQueued = 1 << 20;
    static constexpr std::size_t HandOver = 1 << 16;

    TStdoutLog() : FShared(std::make_shared<TShared>()) {
        FBuffer.reserve(HandOver + 2 * MaxLogText);
        FWriter = std::thread([shared = FShared] { Write(*shared); });
    }
    ~TStdoutLog() override {
        Flush();
        std::unique_lock lock(FShared->Mutex);
        FShared->Stop = true;
        FShared->Wake.notify_all();
        // A writer stuck in a write that nobody reads must not hold up the exit.
        const bool done = FShared->Wake.wait_for(lock, std::chrono::milliseconds(500),
                                                 [&] { return FShared->Queue.empty() && !FShared->Busy; });
        lock.unlock();
        if (done)
            FWriter.join();
        else
            FWriter.detach(); // keeps its own reference to the shared state
    }

    using TLog::Add;
    // Read by the journal, every line carries its priority, so that a
    // client's "<3>" at the start of a request stays text.
    void Add(std::string_view Line) override { Append(FJournal ? "<6>" : "", Line); }
    void Report(std::string_view Line, TPriority Priority) override {
        Append(FJournal ? PriorityPrefix(Priority) : "", Line);
    }

    void Flush() {
        if (FBuffer.empty() && FDropped == 0)
            return;
        {
            std::lock_guard lock(FShared->Mutex);
            if (FShared->Queue.size() + FBuffer.size() > MaxQueued) {
                FDropped += FLines;
            } else {
                if (FDropped > 0) {
                    FShared->Queue.append(
                        std::string(FJournal ? PriorityPrefix(TPriority::Warning) : "") +
                        LogText(
                            QT_TRANSLATE_NOOP(
                                "Log", "Log: %1 Zeilen verworfen, die Standardausgabe wurde nicht gelesen"),
                            {std::to_string(FDropped)}) +
                        "\n");
                    FDropped = 0;
                }
                FShared->Queue.append(FBuffer);
                FShared->Wake.notify_all();
            }
        }
        FBuffer.clear();
        FLines = 0;
    }

private:
    void Append(std::string_view Prefix, std::string_view Line) {
        FBuffer.append(Prefix);
        AppendLogText(FBuffer, Line);
        FBuffer.push_back('\n');
        ++FLines;
        if (FBuffer.size() >= HandOver)
            Flush();
    }

    struct TShared {
        std::mutex Mutex;
        std::condition_variable Wake;
        std::string Queue; // handed over, not yet written
        bool Busy = false; // the writer holds bytes it has not written yet
        bool Stop = false;
    };

    static void Write(TShared& Shared) {
        std::string out;
        std::unique_lock lock(Shared.Mutex);
        for (;;) {
            Shared.Wake.wait(lock, [&] { return Shared.Stop || !Shared.Queue.empty(); });
            if (Shared.Queue.empty())
                return; // stopped and everything written
            out.swap(Shared.Queue);
            Shared.Busy = true;
            lock.unlock();
            std::size_t done = 0;
            while (done < out.size()) {
                const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
                if (n > 0)
                    done += std::size_t(n);
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    break; // closed or broken: the lines are lost, the game goes on
            }
            out.clear();
            lock.lock();
            Shared.Busy = false;
            Shared.Wake.notify_all();
        }
    }

    const bool FJournal = IsJournalStream(STDOUT_FILENO);
    std::shared_ptr<TShared> FShared;
    std::thread FWriter;
    std::string FBuffer;      // lines not yet handed over
    std::size_t FLines = 0;   // lines in FBuffer
    std::size_t FDropped = 0; // lines dropped since the writer last took some
};

int SignalPipe[2] = {-1, -1};

void OnSignal(int Signal) {
    const auto c = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

// The signal pipe in the loop: the first stop signal ends the run, with its log line.
class TStopSignal final : public TSchleife::TQuelle {
public:
    TStopSignal(TSchleife& Loop, TLog& Log) : FLoop(Loop), FLog(Log) {}
    void Ready(unsigned) override {
        unsigned char c = 0;
        if (::read(SignalPipe[0], &c, 1) != 1)
            return;
        const char* name = c == SIGHUP ? "SIGHUP" : c == SIGINT ? "SIGINT" : "SIGTERM";
        FLog.Add(LogText(QT_TRANSLATE_NOOP("Log", "Signal %1: Server wird beendet"), {name}));
        FLoop.Quit();
    }

private:
    TSchleife& FLoop;
    TLog& FLog;
};

void ErrorLine(const std::string& Text) {
    const std::string_view prefix =
        IsJournalStream(STDERR_FILENO) ? PriorityPrefix(TLog::TPriority::Error) : "";
    std::fprintf(stderr, "%.*sPuttzentrale: %s\n", int(prefix.size()), prefix.data(), Text.c_str());
}

} // namespace

// The store's news from its thread, into the log.
void PassReports(TAblage& Store, TLog& Log) {
    for (const TAblage::TMeldung& m : Store.TakeReports())
        if (m.Error)
            Log.Report(m.Text, TLog::TPriority::Error);
        else
            Log.Add(m.Text);
}

// The store --database names. An unreadable address is a bad command line
// (exit 2); a refused database stops the start (exit 1); the default file
// that cannot be made only costs a warning: the game goes on without it.
std::unique_ptr<TAblage> OpenStore(const Protokoll::TKommandozeile& Options, TLog& Log, int& Exit) {
    TAblage::TOptions options;
    // Servers on other ports of this machine may share the file: each keeps its own tables.
    options.Server = ":" + std::to_string(Options.Number("--port"));
    if (Options.Has("--fleet")) {
        // The fleet lists this server under the address players reach it at.
        if (Options.Number("--port") == 0) {
            ErrorLine("--fleet braucht einen festen --port: die anderen Server nennen ihn");
            Exit = 2;
            return nullptr;
        }
        std::string host = Options.Word("--fleet-host");
        if (host.empty()) {
            char name[256] = {};
            ::gethostname(name, sizeof name - 1);
            host = name;
        }
        options.Server = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                         std::to_string(Options.Number("--port"));
        options.Fleet = Options.Word("--fleet");
    }
    if (Options.Has("--database")) {
        const auto parsed = ParseDatabaseAddress(Options.Word("--database"));
        if (!parsed.Address) {
            ErrorLine("--database: " + parsed.Error);
            Exit = 2;
            return nullptr;
        }
        options.Address = *parsed.Address;
    } else if (const std::string path = DefaultSqlitePath(); !path.empty()) {
        options.Address.Art = TDatenbankadresse::TArt::Sqlite;
        options.Address.Path = path;
        options.Address.Default = true;
    }
    try {
        return std::make_unique<TAblage>(options);
    } catch (const TAblageUnavailable& e) {
        if (!options.Address.Default) {
            ErrorLine(e.what());
            Exit = 1;
            return nullptr;
        }
        Log.Report(LogText(QT_TRANSLATE_NOOP(
                               "Log", "%1; es wird nichts aufgehoben (--database wählt einen anderen Ort)"),
                           {e.what()}),
                   TLog::TPriority::Warning);
        return std::make_unique<TAblage>(TAblage::TOptions{});
    } catch (const TAblageError& e) {
        ErrorLine(e.what());
        Exit = 1;
        return nullptr;
    }
}

TServer::TLimits ServerLimits(const Protokoll::TKommandozeile& Options) {
    TServer::TLimits limits;
    limits.MaxConnections = std::size_t(Options.Number("--max-connections"));
    limits.MaxSpectators = Options.Number("--max-spectators");
    limits.JoinTimeoutMs = Options.Number("--join-timeout") * 1000;
    limits.LineTimeoutMs = Options.Number("--line-timeout") * 1000;
    limits.IdleTimeoutMs = Options.Number("--idle-timeout") * 1000;
    // Loopback is held to a limit per address only when it is asked for.
    limits.MaxConnectionsPerAddress = std::size_t(Options.Number("--max-connections-per-address"));
    limits.LoopbackConnectionsLimited = Options.Has("--max-connections-per-address");
    limits.ConnectRatePerAddress = double(Options.Number("--connect-rate-per-address"));
    limits.ConnectBurstPerAddress = 2.0 * limits.ConnectRatePerAddress;
    limits.LoopbackRateLimited = Options.Has("--connect-rate-per-address");
    return limits;
}

TPuttzentrale::TAccess ServerAccess(const Protokoll::TKommandozeile& Options) {
    TPuttzentrale::TAccess access;
    access.MaxPlayersPerAddress = std::size_t(Options.Number("--max-players-per-address"));
    access.LoopbackPlayersLimited = Options.Has("--max-players-per-address");
    access.PasswordFile = Options.Word("--password-file");
    access.AdminPasswordFile = Options.Word("--admin-password-file");
    // Bans outlast a restart in the state folder, beside the default database.
    if (const std::string state = DefaultSqlitePath(); !state.empty()) {
        access.BansFile = std::filesystem::path(state).parent_path().string() + "/sperren.txt";
        access.MutesFile = std::filesystem::path(state).parent_path().string() + "/stumm.txt";
    }
    return access;
}

TPuttzentrale::TTableLimits ServerTables(const Protokoll::TKommandozeile& Options) {
    TPuttzentrale::TTableLimits tables;
    const std::vector<std::string> courses = Options.Words("--course");
    if (courses.size() > 1)
        tables.MoreCourses.assign(courses.begin() + 1, courses.end());
    tables.MaxTables = int(Options.Number("--max-tables"));
    tables.MaxPlayers = int(Options.Number("--max-players"));
    return tables;
}

int RunHeadless(const Protokoll::TKommandozeile& Options) {
    // The course's reasons in the start failure, in the server's language.
    TCourseError::SetTranslate(
        [](const char* German) { return QCoreApplication::translate("Kurs", German).toStdString(); });
    const auto port = std::uint16_t(Options.Number("--port"));

    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("Puttzentrale: pipe");
        return 1;
    }
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    // A peer gone while we write must cost an error line, never the process.
    std::signal(SIGPIPE, SIG_IGN);

    TStdoutLog log;
    log.SetLevel(LogLevel(Options.Word("--log")));
    // The database first: the server brings its tables back from it.
    int exit = 0;
    std::unique_ptr<TAblage> store = OpenStore(Options, log, exit);
    if (!store) {
        log.Flush();
        return exit;
    }
    std::unique_ptr<TPuttzentrale> server;
    try {
        TPuttzentrale::TOptions options;
        options.Port = port;
        options.CoursePath = Options.Has("--course") ? Options.Words("--course").front() : CoursePath();
        options.RejoinGrace = Options.Number("--rejoin-grace");
        options.Rules = RoundRules(Options);
        options.Limits = ServerLimits(Options);
        options.ListenOn = Options.Words("--listen");
        options.Access = ServerAccess(Options);
        options.Tables = ServerTables(Options);
        options.Store = store.get();
        server = std::make_unique<TPuttzentrale>(&log, options);
        if (const TWebPortOptions web = WebPortOptions(Options); web.On)
            OpenWebPort(server->Transport(), web, options.ListenOn);
    } catch (const std::exception& e) {
        log.Flush();
        ErrorLine(e.what());
        return 1;
    }
    log.Add(LogText(QT_TRANSLATE_NOOP("Log", "Server ist gestartet")));
    // Which course: the one operators most often get wrong.
    const TKurssatz& set = server->Set();
    log.Add(set.Count() == 1 ? LogText(QT_TRANSLATE_NOOP("Log", "Kurs „%1“: 1 Bahn"), {set.Title()})
                             : LogText(QT_TRANSLATE_NOOP("Log", "Kurs „%1“: %2 Bahnen"),
                                       {set.Title(), std::to_string(set.Count())}));
    log.Add(server->Transport().ListenReport());
    log.Add(server->Transport().LimitReport());
    log.Add(LogText(QT_TRANSLATE_NOOP("Log", "Datenbank: %1 (%2)"),
                    {store->Address().Shown(), TAblage::StateWord(store->State())}));
    PassReports(*store, log);
    log.Flush();
    Dienst::Ready();

    // The server's own loop: sockets, the motion step, the time-outs, the
    // log's hand-over and the stop signals, all in one epoll_wait.
    TSchleife& loop = server->Transport().Loop();
    TStopSignal stop(loop, log);
    loop.Add(SignalPipe[0], EPOLLIN, &stop);
    const auto flush = loop.Every(100, [&log, &store] {
        PassReports(*store, log);
        log.Flush();
    });
    // The watchdog hears from the loop itself: a loop stuck anywhere stops the signs of life.
    TSchleife::TTimerId watchdog = 0;
    if (const std::int64_t every = Dienst::WatchdogIntervalMs(); every > 0)
        watchdog = loop.Every(every, [] { Dienst::Alive(); });
    TTakt takt;
    takt.Start(*server);
    server->SetStepCounter([&takt] { return std::pair{takt.Steps(), takt.Late()}; });
    // On the local network only when asked: a service announces what its operator configured.
    std::unique_ptr<TAnsage> ansage;
    const bool privat = !ServerAccess(Options).PasswordFile.empty();
    if (Options.Has("--announce") && !Options.Has("--no-announce"))
        ansage = std::make_unique<TAnsage>(TAnsage::Of(*server, privat));
    const auto announce = loop.Every(1000, [&] {
        if (ansage)
            for (const std::string& line : ansage->Tick(TAnsage::Of(*server, privat)))
                log.Add(line);
    });

    loop.Run();
    Dienst::Stopping();
    takt.Stop();
    server->SaveTables(); // the clean stop's final state, written before the connections go
    if (watchdog != 0)
        loop.Cancel(watchdog);
    loop.Cancel(announce);
    ansage.reset(); // the service leaves the network before the server goes
    loop.Cancel(flush);
    loop.Remove(SignalPipe[0]);
    server.reset(); // closes every connection
    if (!store->Flush(5000))
        log.Report(LogText(QT_TRANSLATE_NOOP("Log", "Datenbank: %1 Einträge nicht mehr geschrieben"),
                           {std::to_string(store->Queued())}),
                   TLog::TPriority::Error);
    PassReports(*store, log);
    store.reset();
    log.Flush();
    return 0;
}

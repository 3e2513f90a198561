#include "U_Headless.h"

#include "U_Kurs.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Buffered standard output, flushed at least every 100 ms and at exit.
class TStdoutLog : public TLog {
public:
    TStdoutLog() { FBuffer.reserve(1 << 16); }
    ~TStdoutLog() override { Flush(); }
    void Add(std::string_view Line) override {
        FBuffer.append(Line);
        FBuffer.push_back('\n');
        if (FBuffer.size() >= (1 << 16))
            Flush();
    }
    void Flush() {
        if (FBuffer.empty())
            return;
        std::fwrite(FBuffer.data(), 1, FBuffer.size(), stdout);
        std::fflush(stdout);
        FBuffer.clear();
    }

private:
    std::string FBuffer;
};

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

} // namespace

TServer::TLimits ServerLimits(const Protokoll::TKommandozeile& Options) {
    TServer::TLimits limits;
    limits.MaxConnections = std::size_t(Options.Number("--max-connections"));
    limits.JoinTimeoutMs = Options.Number("--join-timeout") * 1000;
    limits.LineTimeoutMs = Options.Number("--line-timeout") * 1000;
    limits.IdleTimeoutMs = Options.Number("--idle-timeout") * 1000;
    return limits;
}

int RunHeadless(const Protokoll::TKommandozeile& Options) {
    const auto port = std::uint16_t(Options.Number("--port"));

    if (::pipe(SignalPipe) != 0) {
        std::perror("Puttzentrale: pipe");
        return 1;
    }
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    TStdoutLog log;
    std::unique_ptr<TPuttzentrale> server;
    try {
        TPuttzentrale::TOptions options;
        options.Port = port;
        options.CoursePath = CoursePath();
        options.Limits = ServerLimits(Options);
        server = std::make_unique<TPuttzentrale>(&log, options);
    } catch (const std::exception& e) {
        log.Flush();
        std::fprintf(stderr, "Puttzentrale: %s\n", e.what());
        return 1;
    }
    log.Add("Server ist gestartet");
    log.Add(server->LimitReport());
    log.Flush();

    QSocketNotifier stop(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });

    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, qApp, [&log] { log.Flush(); });
    flush.start(100);

    QTimer motion;
    motion.setTimerType(Qt::PreciseTimer);
    QObject::connect(&motion, &QTimer::timeout, qApp, [&server] { server->MoveBalls(); });
    motion.start(50);

    const int status = QCoreApplication::exec();
    server.reset(); // closes every connection
    log.Flush();
    return status;
}

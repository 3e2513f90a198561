// One player through the real session over TCP, for bench/client-net: joins,
// starts, and shoots a short while after each time it may shoot again,
// as a player would. Prints one line of figures at the end:
//
//   lists=<position lists per second> fresh=<position lists that differ from the one before, per second while
//   the ball rolls> requests=<requests sent per second> clicks=<clicks while it may shoot> shots=<strokes the
//   server counted>
//
//   bench_sitzung --port PORT [--seconds S] [--name NAME]
#include "U_Sitzung.h"
#include "U_Uhr.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <numbers>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::uint16_t port = 0;
    int seconds = 10;
    std::string name = "Bench";
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--port")
            port = std::uint16_t(args[i + 1].toUInt());
        else if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();
        else if (args[i] == "--name")
            name = args[i + 1].toStdString();
    }
    if (port == 0 || seconds <= 0) {
        std::fprintf(stderr, "bench_sitzung --port PORT [--seconds S] [--name NAME]\n");
        return 2;
    }

    TSitzung::TOptions options;
    options.Port = port;
    TSitzung session(
        options,
        [](const std::string& Host, std::uint16_t Port) { return std::make_unique<TPuttpartie>(Host, Port); },
        Protokoll::SteadyMs);
    int failures = 0;
    session.OnMessage = [&](const std::string& Message) {
        std::fprintf(stderr, "bench_sitzung: %s\n", Message.c_str());
        ++failures;
        app.exit(1);
    };
    session.OnPhase = [&](TSitzung::TPhase Phase) {
        if (Phase == TSitzung::TPhase::WaitingRoom)
            session.Start();
    };

    // Measuring starts at the first moment the player may shoot.
    std::int64_t start = 0;
    bool measuring = false;
    std::uint64_t sentAtStart = 0;
    int fresh = 0;
    int lists = 0;
    std::int64_t rollingMs = 0;
    std::int64_t lastTick = 0;
    std::int64_t clickAt = -1;
    int clicks = 0;
    std::vector<TBallPos> last;
    // Fresh lists within a roll: from a roll's first fresh list to its last,
    // so the round trip before and after a roll does not count.
    std::int64_t rollFirst = 0;
    std::int64_t rollLast = 0;
    int rollLists = 0;
    std::int64_t spanMs = 0;
    int intervals = 0;
    const auto closeRoll = [&] {
        if (rollLists > 1) {
            spanMs += rollLast - rollFirst;
            intervals += rollLists - 1;
        }
        rollLists = 0;
    };
    session.OnPositions = [&](std::int64_t At) {
        const TPuttpartie* game = session.Game();
        std::vector<TBallPos> now;
        for (int i = 1; i <= game->GetPlayerCount(); ++i)
            now.push_back(game->GetPlayer(i).Pos);
        const bool same = now.size() == last.size() &&
                          std::equal(now.begin(), now.end(), last.begin(),
                                     [](TBallPos A, TBallPos B) { return A.X == B.X && A.Y == B.Y; });
        if (measuring)
            ++lists;
        if (!same && measuring) {
            ++fresh;
            if (rollLists > 0 && At - rollLast > 500)
                closeRoll();
            if (rollLists == 0)
                rollFirst = At;
            rollLast = At;
            ++rollLists;
        }
        last = std::move(now);
    };

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        session.OnTick();
        const std::int64_t now = Protokoll::SteadyMs();
        const bool may = session.MayShoot();
        if (start == 0 && may) {
            start = now;
            measuring = true;
            sentAtStart = session.Game()->GetSentCount();
        }
        if (start > 0 && !may && lastTick > 0)
            rollingMs += now - lastTick;
        lastTick = now;
        if (start == 0)
            return;
        if (now - start >= seconds * 1000LL) {
            // Strokes are re-read within a second: wait for the last click's to be counted.
            tick.stop();
            measuring = false;
            closeRoll();
            const std::uint64_t requests = session.Game()->GetSentCount() - sentAtStart;
            const double window = double(now - start) / 1000.0;
            QTimer::singleShot(0, [&, requests, window] {
                QTimer* settle = new QTimer(&app);
                const std::int64_t until = Protokoll::SteadyMs() + 1500;
                QObject::connect(settle, &QTimer::timeout, [&, settle, until, requests, window] {
                    session.OnTick();
                    if (Protokoll::SteadyMs() < until)
                        return;
                    settle->stop();
                    const int shots = session.Game() ? session.Game()->GetOwnPlayer().Shots : -1;
                    std::printf("lists=%.1f fresh=%.1f requests=%.1f clicks=%d shots=%d rolling=%.1f\n",
                                lists / window, spanMs > 0 ? intervals / (double(spanMs) / 1000.0) : 0.0,
                                double(requests) / window, clicks, shots, double(rollingMs) / 1000.0);
                    std::fflush(stdout);
                    app.exit(failures == 0 ? 0 : 1);
                });
                settle->start(TSitzung::TickMs);
            });
            return;
        }
        if (!may) {
            clickAt = -1;
            return;
        }
        // A player clicks a little while after the ball stopped.
        if (clickAt < 0)
            clickAt = now + QRandomGenerator::global()->bounded(300);
        if (now >= clickAt) {
            // Rolls of half a second to two and a half: many clicks in a run.
            const double angle = QRandomGenerator::global()->bounded(2 * std::numbers::pi);
            const double length = 30 + QRandomGenerator::global()->bounded(70.0);
            if (session.Shoot({length * std::cos(angle), length * std::sin(angle)}))
                ++clicks;
            clickAt = -1;
        }
    });
    tick.start(TSitzung::TickMs);
    session.Connect("127.0.0.1");
    session.Join(name);
    // A run that never gets going ends too.
    QTimer::singleShot((seconds + 30) * 1000, [&] {
        std::fprintf(stderr, "bench_sitzung: kein Ende\n");
        app.exit(1);
    });
    return app.exec();
}

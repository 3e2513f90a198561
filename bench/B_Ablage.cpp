// What keeping records costs the motion loop, beside a motion step of 100
// rolling balls in the same run: a table's state of 100 players made and
// written as text at a rest (each token hashed, as the server does), and
// one finished hole handed to the store's queue.
#include "U_Ablage.h"
#include "U_Bewegung.h"
#include "U_Spielfeld.h"
#include "U_Tischstand.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// Serves as the yardstick for the two record-keeping benchmarks: each iteration is one
// MoveAllBalls over the whole table.
void BM_MotionStep100Balls(benchmark::State& State) {
    TSpielfeld course;
    course.LoadCourse(PUTT_DEFAULT_COURSE);
    TPlayerTable players;
    const auto shoot = [&] {
        // Players are numbered from 1, so slot 0 of the table is left as constructed.
        for (int i = 1; i <= MaxPlayers; ++i) {
            TPlayer& p = players[std::size_t(i)];
            // Spreads the directions evenly over a full circle: with MaxPlayers at 100, i = 25
            // gives a quarter turn, so VX is about 0 and VY is 8.
            const double angle = 6.283185307179586 * i / MaxPlayers;
            p.Name = "b" + std::to_string(i);
            p.CanShoot = false;
            p.Pos = course.GetStartPos();
            p.VX = 8.0 * std::cos(angle);
            p.VY = 8.0 * std::sin(angle);
            p.Speed = 8.0;
        }
    };
    shoot();
    int steps = 0;
    for (auto _ : State) {
        MoveAllBalls(players, course);
        benchmark::DoNotOptimize(players);
        // Shooting again after 35 steps keeps the balls rolling, since a table at rest would make
        // the step look cheaper. The reset is timed too, spread over 35 iterations.
        if (++steps == 35) {
            shoot();
            steps = 0;
        }
    }
}
BENCHMARK(BM_MotionStep100Balls);

void BM_TableStateAtRest100Players(benchmark::State& State) {
    // Built before the timed loop, so that only hashing the tokens is measured, not making them.
    std::vector<std::string> tokens;
    for (int i = 1; i <= MaxPlayers; ++i)
        tokens.push_back("Token" + std::to_string(i) + std::string(26, 'x'));
    std::size_t bytes = 0;
    for (auto _ : State) {
        // A fresh state each time, so filling the vectors counts as well as Encode.
        TTischstand s;
        s.Hole = 3;
        s.Phase = TTischstand::TPhase::Playing;
        s.Holes = 9;
        s.Digest = std::string(64, 'a');
        s.Set = "platz";
        for (int i = 1; i <= MaxPlayers; ++i) {
            s.Players.push_back({i, "Spieler" + std::to_string(i), 123.456789 + i, 78.9012345 + i, i % 9,
                                 true, false, false, false, 120000, TokenHash(tokens[std::size_t(i - 1)]),
                                 "192.0.2.1"});
            // Both lists hold nine entries, matching Holes above.
            s.Cards.push_back({"Spieler" + std::to_string(i),
                               {3, 4, 2, -1, -1, -1, -1, -1, -1},
                               std::vector<bool>(9, false)});
        }
        const std::string text = s.Encode();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    State.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_TableStateAtRest100Players);

void BM_HoleToTheStoreQueue(benchmark::State& State) {
    // Declared before the store, so it is destroyed after it and the folder outlives the
    // database's user.
    QTemporaryDir dir;
    TAblage::TOptions o;
    o.Address = *ParseDatabaseAddress("sqlite:" + dir.filePath("bench.sqlite").toStdString()).Address;
    TAblage store(o);
    const TLoch hole{"main", "platz", std::string(64, 'a'), 1, "Spieler1", 3, 3, true, 1798934400000};
    for (auto _ : State)
        store.Write(hole);
    // Outside the loop, so the figure covers the Write calls alone.
    store.Flush(60000);
}
BENCHMARK(BM_HoleToTheStoreQueue);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL finds its drivers through it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

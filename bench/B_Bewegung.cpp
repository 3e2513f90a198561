// One motion step with 100 rolling balls on the default course.
#include "U_Bewegung.h"
#include "U_Spielfeld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Fast balls from the start point in 100 directions, so that walls are hit
// and the bounce probes are exercised. Only the motion fields are touched, so
// a reset costs next to nothing against the steps it serves.
void Shoot(TPlayerTable& Players, TBallPos Start) {
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = Players[std::size_t(i)];
        const double angle = 2.0 * std::numbers::pi * i / MaxPlayers;
        p.CanShoot = false;
        p.Pos = Start;
        p.VX = 8.0 * std::cos(angle);
        p.VY = 8.0 * std::sin(angle);
        p.Speed = 8.0;
    }
}

void BM_MotionStep100Balls(benchmark::State& State) {
    TSpielfeld course;
    course.LoadCourse(PUTT_DEFAULT_COURSE);
    TPlayerTable players;
    for (int i = 1; i <= MaxPlayers; ++i)
        players[std::size_t(i)].Name = "b" + std::to_string(i);
    Shoot(players, course.GetStartPos());
    int steps = 0;
    for (auto _ : State) {
        MoveAllBalls(players, course);
        benchmark::DoNotOptimize(players);
        // Speed 8 lasts 40 steps; shoot again before any ball comes to rest.
        if (++steps == 35) {
            Shoot(players, course.GetStartPos());
            steps = 0;
        }
    }
    State.counters["per_ball"] = benchmark::Counter(
        double(State.iterations()) * MaxPlayers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MotionStep100Balls);

} // namespace

BENCHMARK_MAIN();

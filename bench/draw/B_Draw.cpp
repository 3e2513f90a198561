// One game frame: the course, an aim line, 100 score rows and 100 balls,
// drawn into the back buffer as every refresh tick (20 to 39 ms) does.
#include "U_Formular.h"
#include "U_Spielansicht.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TFrame {
    TSpielfeld Course;
    std::vector<TMitspieler> Players;
    QFont Font;
    Spielansicht::TAimLine Aim;
    Spielansicht::TView View;
};

TFrame Frame() {
    TFrame f;
    TSpielfeld& course = f.Course;
    course.LoadCourse(PUTT_DEFAULT_COURSE);
    const TBallPos start = course.GetStartPos();
    std::vector<TMitspieler> players(100);
    for (int i = 0; i < 100; ++i) {
        auto& p = players[std::size_t(i)];
        p.Name = "Spieler" + std::to_string(i + 1);
        p.Color = Protokoll::Colors[std::size_t(i) % Protokoll::Colors.size()].Value;
        p.Pos = {start.X + (i % 10) * 37.0, start.Y + (i / 10) * 23.0};
        p.Shots = i * 3;
    }
    f.Players = players;
    f.Font = Protokoll::FormFont();
    f.Aim = {true, start, {120.0, -80.0}};
    f.View.Own = 0; // the own ball with its ring and the own row in bold
    return f;
}

// Every tick but the first: the texts and balls are already in the cache.
void BM_RenderGame(benchmark::State& State) {
    const TFrame f = Frame();
    QImage buffer;
    Spielansicht::TSpriteCache cache; // kept across frames, as the window keeps it
    for (auto _ : State) {
        Spielansicht::RenderGame(buffer, f.Course, f.Players, f.Aim, f.View, f.Font, cache);
        benchmark::DoNotOptimize(buffer.constBits());
    }
    State.counters["width"] = f.Course.Width();
    State.counters["height"] = f.Course.Height();
}
BENCHMARK(BM_RenderGame)->Unit(benchmark::kMicrosecond);

// The first tick, or one where every stroke count has changed.
void BM_RenderGameColdCache(benchmark::State& State) {
    const TFrame f = Frame();
    QImage buffer;
    for (auto _ : State) {
        Spielansicht::TSpriteCache cache;
        Spielansicht::RenderGame(buffer, f.Course, f.Players, f.Aim, f.View, f.Font, cache);
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_RenderGameColdCache)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no window is opened.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One game frame with 100 balls and an aim line, on the default course and
// on a 2500x1600 one: the whole picture (the first frame, a resize) beside a
// frame as the window paints it, where every ball moved a pixel and only
// what changed is repainted.
#include "U_Formular.h"
#include "U_Kursbild.h"
#include "U_Spielansicht.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TFrame {
    TSpielfeld Course;
    TTisch Table;
    QFont Font;
    Spielansicht::TAimLine Aim;
};

// Large: the default course scaled to 2500x1600, the balls spread as far.
TFrame Frame(bool Large) {
    TFrame f;
    f.Course.LoadCourse(PUTT_DEFAULT_COURSE);
    double k = 1.0;
    if (Large) {
        const QImage big = CourseImage(f.Course).scaled(2500, 1600);
        k = 2500.0 / f.Course.Width();
        LoadImage(f.Course, big);
    }
    const TBallPos start = f.Course.GetStartPos();
    for (int i = 0; i < 100; ++i) {
        TMitspieler p;
        p.Name = "Spieler" + std::to_string(i + 1);
        p.Color = Protokoll::Colors[std::size_t(i) % Protokoll::Colors.size()].Value;
        p.Pos = {start.X + (i % 10) * 37.0 * k, start.Y + (i / 10) * 23.0 * k};
        p.Shots = i * 3;
        f.Table.Players.push_back(p);
    }
    f.Table.Own = 0; // the own ball with its ring
    f.Font = Protokoll::FormFont();
    f.Aim = {true, start, {120.0, -80.0}, 14.4};
    return f;
}

Spielansicht::TScene Scene(const TFrame& F, const TTisch& Table, QSize View) {
    Spielansicht::TScene s;
    s.Course = &F.Course;
    s.Fit = Spielansicht::FitCourse(Spielansicht::CourseSize(F.Course), View);
    s.Table = &Table;
    s.Aim = F.Aim;
    s.Font = F.Font;
    return s;
}

// The whole view: the course copied from the cache, every ball drawn.
void BM_WholeFrame(benchmark::State& State) {
    const TFrame f = Frame(State.range(0) != 0);
    const QSize view = Spielansicht::CourseSize(f.Course);
    QImage buffer(view, QImage::Format_RGB32);
    Spielansicht::TSpriteCache cache;
    const Spielansicht::TScene scene = Scene(f, f.Table, view);
    for (auto _ : State) {
        QPainter p(&buffer);
        Spielansicht::PaintGame(p, scene, QRegion(buffer.rect()), cache);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
    State.counters["width"] = view.width();
    State.counters["height"] = view.height();
}
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

// The window's frame: what changed is found and only that is repainted.
void BM_ChangedFrame(benchmark::State& State) {
    const TFrame f = Frame(State.range(0) != 0);
    const QSize view = Spielansicht::CourseSize(f.Course);
    QImage buffer(view, QImage::Format_RGB32);
    Spielansicht::TSpriteCache cache;
    TTisch tables[2] = {f.Table, f.Table};
    for (auto& p : tables[1].Players)
        p.Pos.X += 1;
    int frame = 0;
    for (auto _ : State) {
        const TTisch& before = tables[frame % 2];
        const TTisch& after = tables[(frame + 1) % 2];
        ++frame;
        const QRegion dirty = Spielansicht::Changed(Scene(f, before, view), Scene(f, after, view), view);
        QPainter p(&buffer);
        p.setClipRegion(dirty);
        Spielansicht::PaintGame(p, Scene(f, after, view), dirty, cache);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_ChangedFrame)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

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

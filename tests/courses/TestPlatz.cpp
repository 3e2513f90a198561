// The shipped set is playable: for every hole a search over shots (directions
// x strengths, a few strokes deep) run with the server's own motion step
// finds a way into the hole within the hole's par.
#include "U_Bewegung.h"
#include "U_Kurssatz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct TShot {
    double X, Y; // as SHOT sends them: the client sends whole numbers
};

struct TNode {
    TBallPos Pos;
    std::vector<TShot> Shots;
};

// Pixel steps to the nearest hole pixel around walls (8 neighbours); -1
// where no way leads. The search ranks resting balls by it.
std::vector<int> WayToHole(const TSpielfeld& Course) {
    const int w = Course.Width(), h = Course.Height();
    std::vector<int> dist(std::size_t(w) * std::size_t(h), -1);
    std::deque<int> todo;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Course.IsHole(x, y)) {
                dist[std::size_t(y * w + x)] = 0;
                todo.push_back(y * w + x);
            }
    while (!todo.empty()) {
        const int at = todo.front();
        todo.pop_front();
        const int x = at % w, y = at / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || Course.IsWallAt(nx, ny))
                    continue;
                int& d = dist[std::size_t(ny * w + nx)];
                if (d < 0) {
                    d = dist[std::size_t(at)] + 1;
                    todo.push_back(ny * w + nx);
                }
            }
    }
    return dist;
}

// Rolls one shot as the server does (SHOT's numbers / 10 as the velocity).
// True when the ball drops; Rest is where it stops otherwise.
bool Roll(const TSpielfeld& Course, TBallPos From, TShot Shot, TBallPos& Rest) {
    TPlayer p;
    p.Name = "Probe";
    p.Pos = From;
    p.VX = Shot.X / 10.0;
    p.VY = Shot.Y / 10.0;
    p.Speed = std::sqrt(p.VX * p.VX + p.VY * p.VY);
    p.CanShoot = false;
    for (int step = 0; step < 10000; ++step) {
        const TBallPos before = p.Pos;
        if (!MoveBall(p, Course))
            break;
        if (getenv("STRICT"))
            for (int k = 1; k < 64; ++k) {
                double t = k / 64.0;
                if (Course.IsWallAt(before.X + t * (p.Pos.X - before.X),
                                    before.Y + t * (p.Pos.Y - before.Y)) ||
                    Course.IsWallAt(p.Pos.X, p.Pos.Y)) {
                    Rest = {-1, -1};
                    return false;
                }
            }
        if (DropIntoHole(p, Course))
            return true;
    }
    Rest = p.Pos;
    return false;
}

struct TSearch {
    int Directions = 72;
    std::vector<double> Speeds{2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20};
    std::size_t Beam = 24; // resting places kept per stroke, the nearest to the hole first
    int Cell = 4;          // resting places closer than this count as one
};

// The fewest strokes the search finds within MaxStrokes, and the shots; 0 when none.
int Search(const TSpielfeld& Course, int MaxStrokes, const TSearch& S, std::vector<TShot>& Found) {
    const std::vector<int> way = WayToHole(Course);
    const int w = Course.Width();
    auto wayAt = [&](TBallPos p) {
        const int x = int(p.X), y = int(p.Y);
        if (p.X < 0 || p.Y < 0 || x >= w || y >= Course.Height() || Course.IsWallAt(x, y))
            return -1;
        return way[std::size_t(y * w + x)];
    };
    std::set<std::pair<int, int>> seen;
    std::vector<TNode> level{{Course.GetStartPos(), {}}};
    for (int stroke = 1; stroke <= MaxStrokes; ++stroke) {
        std::vector<std::pair<int, TNode>> next;
        for (const TNode& n : level)
            for (int d = 0; d < S.Directions; ++d) {
                const double a = 2.0 * M_PI * d / S.Directions;
                for (const double v : S.Speeds) {
                    // Whole numbers, truncated: what the client sends.
                    const TShot shot{std::trunc(v * 10.0 * std::cos(a)), std::trunc(v * 10.0 * std::sin(a))};
                    TBallPos rest;
                    if (Roll(Course, n.Pos, shot, rest)) {
                        Found = n.Shots;
                        Found.push_back(shot);
                        return stroke;
                    }
                    const int away = wayAt(rest);
                    // Off the course or in a wall: such a ball is lost to the search.
                    if (away < 0 || !seen.insert({int(rest.X) / S.Cell, int(rest.Y) / S.Cell}).second)
                        continue;
                    TNode m{rest, n.Shots};
                    m.Shots.push_back(shot);
                    next.emplace_back(away, std::move(m));
                }
            }
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (next.size() > S.Beam)
            next.resize(S.Beam);
        level.clear();
        for (auto& [away, node] : next)
            level.push_back(std::move(node));
        if (level.empty())
            break;
    }
    return 0;
}

std::string Describe(const std::vector<TShot>& Shots) {
    std::ostringstream out;
    for (const TShot& s : Shots)
        out << " SHOT " << s.X << ' ' << s.Y << ';';
    return out.str();
}

TEST(ShippedSet, EveryHoleIsPlayableWithinItsPar) {
    const TKurssatz set = TKurssatz::Load(PUTT_COURSES_DIR "/platz");
    ASSERT_EQ(set.Count(), 9);
    for (const TBahn& hole : set.Holes()) {
        SCOPED_TRACE(hole.File);
        EXPECT_LE(hole.Course.Width(), 1280);
        EXPECT_LE(hole.Course.Height(), 800);
        std::vector<TShot> shots;
        const int strokes = Search(hole.Course, hole.Par, TSearch{}, shots);
        EXPECT_GE(strokes, 1) << "no way into the hole within par " << hole.Par;
        std::cout << hole.File << ": par " << hole.Par << ", holed in " << strokes << ":" << Describe(shots)
                  << '\n';
    }
}

} // namespace

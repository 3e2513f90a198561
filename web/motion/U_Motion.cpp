// The game's motion step for the page, built by emscripten into motion.wasm:
// the same game library the server and the desktop client link, behind a few
// C functions. The page writes a course's pixels into the buffer putt_pixels
// hands out, loads it, places balls, gives them shots as the server does
// (SHOT x y: velocity (x, y) / ShotScale) and steps them; each ball's state
// lies in putt_state's array for the page to read.
#include "U_Ball.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// As the server's rule (protocol/U_Regeln.h), which the page has no copy of.
constexpr double ShotScale = 10.0;
// Doubles per ball in the state array: x, y, vx, vy, speed, may shoot, holed.
constexpr int Fields = 7;

TBitmap Pixels;
TKollisionskarte Course;
std::vector<TBall> Balls;
std::vector<double> State;

void Publish() {
    State.resize(Balls.size() * Fields);
    for (std::size_t i = 0; i < Balls.size(); ++i) {
        const TBall& b = Balls[i];
        double* s = &State[i * Fields];
        s[0] = b.Pos.X;
        s[1] = b.Pos.Y;
        s[2] = b.VX;
        s[3] = b.VY;
        s[4] = b.Speed;
        s[5] = b.CanShoot ? 1.0 : 0.0;
        s[6] = b.Holed ? 1.0 : 0.0;
    }
}

} // namespace

extern "C" {

// Room for Width x Height pixels, 0xFFRRGGBB, rows top to bottom; null for a bad size.
std::uint32_t* putt_pixels(int Width, int Height) {
    if (Width <= 0 || Height <= 0 || Width > 16384 || Height > 16384)
        return nullptr;
    Pixels = TBitmap(Width, Height, 0u);
    return Pixels.Row(0);
}

// The pixels written become the course; every ball goes to its start.
int putt_load() {
    Course = TKollisionskarte(std::move(Pixels));
    Pixels = TBitmap();
    for (TBall& b : Balls)
        b = TBall{.Pos = Course.GetStartPos()};
    Publish();
    return Course.HasHole() ? 1 : 0;
}

// Count balls, all at the start, at rest; returns the state array.
double* putt_balls(int Count) {
    Balls.assign(Count > 0 ? std::size_t(Count) : 0u, TBall{.Pos = Course.GetStartPos()});
    Publish();
    return State.data();
}

double* putt_state() {
    return State.data();
}

// Ball K at rest at (X, Y), as a pushed position leaves it.
void putt_place(int K, double X, double Y) {
    if (K < 0 || std::size_t(K) >= Balls.size())
        return;
    Balls[std::size_t(K)] = TBall{.Pos = {X, Y}};
    Publish();
}

// SHOT X Y for ball K as the server takes it; 1 when the ball rolls.
int putt_shot(int K, double X, double Y) {
    if (K < 0 || std::size_t(K) >= Balls.size())
        return 0;
    TBall& b = Balls[std::size_t(K)];
    if (!b.CanShoot || b.Finished())
        return 0;
    const double vx = X / ShotScale;
    const double vy = Y / ShotScale;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!RollsAtSpeed(speed))
        return 0;
    b.CanShoot = false;
    b.VX = vx;
    b.VY = vy;
    b.Speed = speed;
    Publish();
    return 1;
}

// One motion step of every ball, as the server moves them; how many moved.
int putt_step() {
    int moved = 0;
    for (TBall& b : Balls)
        if (StepBall(b, Course)) {
            ++moved;
            DropIntoHole(b, Course);
        }
    Publish();
    return moved;
}
}

// Rolls a fixed table of shots on each hole file given, as the server loads
// it, and prints one line a shot: hole, shot, steps, the rest position's bits,
// holed. The browser test rolls the same table in the page's WebAssembly
// motion on the same files as the browser decodes them, and compares.
#include "U_Ball.h"
#include "U_Spielfeld.h"

#include <QCoreApplication>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::uint64_t Bits(double D) {
    std::uint64_t b;
    std::memcpy(&b, &D, sizeof b);
    return b;
}

} // namespace

int main(int Argc, char** Argv) {
    QCoreApplication app(Argc, Argv);
    for (int a = 1; a < Argc; ++a) {
        TSpielfeld course;
        course.LoadCourse(Argv[a]);
        std::string name = Argv[a];
        name = name.substr(name.find_last_of('/') + 1);
        // The page's shot table: a 32-bit LCG, SHOT x y in -200..200.
        std::uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return int(seed % 401u) - 200;
        };
        TBall ball{.Pos = course.GetStartPos()};
        for (int shot = 0; shot < 120; ++shot) {
            const double x = next(), y = next();
            const double vx = x / 10.0, vy = y / 10.0, speed = std::sqrt(vx * vx + vy * vy);
            if (!RollsAtSpeed(speed)) {
                std::printf("%s %d -\n", name.c_str(), shot);
                continue;
            }
            ball.CanShoot = false;
            ball.VX = vx;
            ball.VY = vy;
            ball.Speed = speed;
            int steps = 0;
            while (steps < 5000 && StepBall(ball, course)) {
                DropIntoHole(ball, course);
                ++steps;
            }
            std::printf("%s %d %d %016" PRIx64 " %016" PRIx64 " %d\n", name.c_str(), shot, steps,
                        Bits(ball.Pos.X), Bits(ball.Pos.Y), ball.Holed ? 1 : 0);
            if (ball.Holed)
                ball = TBall{.Pos = course.GetStartPos()};
        }
    }
    return 0;
}

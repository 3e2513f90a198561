// Rolls a fixed table of shots on drawn courses and prints one digest of
// every state of every step. Plain C++ on the game library alone, so that
// it builds for WebAssembly too: the digest there must be the native one.
// "emulated" as the argument steps on the software format.
#include "U_Ball.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TRect {
    int X, Y, W, H;
};

TKollisionskarte Course(int Width, int Height, const std::vector<TRect>& Walls, bool Hole) {
    TBitmap image(Width, Height, 0x20A020u);
    const auto set = [&](int X, int Y, std::uint32_t Colour) {
        if (X >= 0 && Y >= 0 && X < Width && Y < Height)
            image.Row(Y)[X] = Colour;
    };
    set(0, 0, 0x808080u);
    for (const TRect& r : Walls)
        for (int x = r.X; x < r.X + r.W; ++x)
            for (int y = r.Y; y < r.Y + r.H; ++y)
                set(x, y, 0x808080u);
    if (Hole)
        for (int x = 50; x < 54; ++x)
            for (int y = 30; y < 34; ++y)
                set(x, y, 0xFF00FFu);
    set(5, 5, 0x000000u);
    return TKollisionskarte(std::move(image));
}

struct TDigest {
    std::uint64_t Value = 1469598103934665603ull;
    void Add(std::uint64_t Word) {
        for (int i = 0; i < 8; ++i) {
            Value ^= (Word >> (8 * i)) & 0xFF;
            Value *= 1099511628211ull;
        }
    }
    // memcpy, not bit_cast: the emscripten of Debian 12 lacks it.
    void Add(double D) {
        std::uint64_t word;
        std::memcpy(&word, &D, sizeof word);
        Add(word);
    }
};

} // namespace

int main(int Argc, char** Argv) {
    const bool emulated = Argc > 1 && std::strcmp(Argv[1], "emulated") == 0;
    std::vector<TRect> maze = {{0, 0, 80, 1},  {0, 59, 80, 1},  {0, 0, 1, 60},   {79, 0, 1, 60},
                               {20, 0, 1, 40}, {40, 20, 1, 40}, {60, 10, 12, 1}, {9, 9, 1, 1},
                               {11, 9, 1, 1},  {9, 11, 1, 1},   {11, 11, 1, 1},  {25, 30, 2, 1},
                               {27, 31, 2, 1}, {29, 32, 2, 1}};
    const TKollisionskarte courses[] = {Course(80, 60, maze, true), Course(80, 60, {}, false),
                                        Course(80, 60, {{30, 0, 1, 60}, {0, 30, 80, 1}}, true)};
    TDigest digest;
    std::uint64_t seed = 32, steps = 0;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return double(seed >> 11) / 9007199254740992.0; // [0, 1)
    };
    for (const TKollisionskarte& course : courses)
        for (int shot = 0; shot < 4000; ++shot) {
            TBall ball;
            ball.Pos = {1.0 + next() * 78.0, 1.0 + next() * 58.0};
            if (course.IsWallAt(ball.Pos.X, ball.Pos.Y))
                continue;
            // No sine or cosine: libraries differ in their last bit; sqrt is exact everywhere.
            ball.VX = (next() * 2.0 - 1.0) * 14.0;
            ball.VY = (next() * 2.0 - 1.0) * 14.0;
            ball.Speed = std::sqrt(ball.VX * ball.VX + ball.VY * ball.VY);
            ball.CanShoot = false;
            for (int step = 0; step < 2000; ++step) {
                const bool moved = emulated ? StepBallEmulated(ball, course) : StepBall(ball, course);
                if (!moved)
                    break;
                ++steps;
                const bool dropped = DropIntoHole(ball, course);
                digest.Add(ball.Pos.X);
                digest.Add(ball.Pos.Y);
                digest.Add(ball.VX);
                digest.Add(ball.VY);
                digest.Add(ball.Speed);
                digest.Add(std::uint64_t(ball.CanShoot) | std::uint64_t(dropped) << 1);
            }
        }
    std::printf("%016llx %llu %s\n", static_cast<unsigned long long>(digest.Value),
                static_cast<unsigned long long>(steps),
                HardwareExtended() && !emulated ? "hardware" : "software");
    return 0;
}

// The game facts both programs build on: the server moves the balls by
// them, the client aims, draws and interpolates by them.
#pragma once

#include <cstdint>

namespace Protokoll {

// One motion step of the server; ball speeds are pixels per step.
inline constexpr std::int64_t StepMs = 50;
// SHOT <x> <y> gives the ball the velocity (x, y) / ShotScale.
inline constexpr double ShotScale = 10.0;
// A ball rolls while it is faster than this. It is the extended-precision
// value on purpose: 0.2L lies below the double nearest 0.2 (game/U_Ball.cpp).
inline constexpr long double RestSpeed = 0.2L;
// The strongest shot the client sends, in pixels per step.
inline constexpr double MaxStrength = 20.0;
// The largest magnitude either number of SHOT may have; beyond, "53".
inline constexpr double MaxShotComponent = 10000.0;

} // namespace Protokoll

// Every round ends: a player who cannot or will not hole out is lifted, that
// is finished where the ball lies, with strokes written for the hole. Only
// on a course with a hole; without one nobody ever holes out or is lifted.
#pragma once

#include "U_Kommandozeile.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct TRoundRules {
    std::int64_t MaxStrokes = Protokoll::DefaultMaxStrokes; // 0: no limit
    std::int64_t ShotClock = Protokoll::DefaultShotClockS;  // seconds; 0: off

    // Whether a player whose ball rests outside the hole after Strokes
    // strokes has used up the limit.
    bool OverLimit(std::int32_t Strokes) const { return MaxStrokes > 0 && Strokes >= MaxStrokes; }
    // The strokes written for a lift: the limit + 1 when there is a limit,
    // otherwise one more than played.
    std::int32_t LiftedStrokes(std::int32_t Strokes) const;
};

// The rules as --max-strokes and --shot-clock set them, for the window and headless alike.
TRoundRules RoundRules(const Protokoll::TKommandozeile& Options);

// The shot clock. It runs while exactly one player of the round is still out
// and may shoot (present or kept for a rejoin); a shot, a second player out
// or the end of the round stops it, and it starts afresh when the condition
// holds again.
class TShotClock {
public:
    static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

    // Seconds; 0 never runs.
    explicit TShotClock(std::int64_t Seconds);

    // Called whenever the table may have changed. Lone: the one player still
    // out and at rest, none otherwise. The clock keeps running while it is
    // the same player; another one starts it at Now.
    void Update(std::optional<std::string_view> Lone, std::int64_t Now);
    // When the lone player is lifted, Never while the clock stands.
    std::int64_t Due() const { return FDue; }
    // The player the clock runs for; empty while it stands.
    const std::string& Subject() const { return FSubject; }

private:
    std::int64_t FRunMs;
    std::int64_t FDue = Never;
    std::string FSubject;
};

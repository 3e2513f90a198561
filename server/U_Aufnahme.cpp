/*
 * Works out the strokes written for a lifted player and the deadline of a lone player's shot
 * clock.
 */
#include "U_Aufnahme.h"

#include <algorithm>

std::int32_t TRoundRules::LiftedStrokes(std::int32_t Strokes) const {
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    // A limit of 10 writes 11 whatever was played; without one, 7 becomes 8.
    const std::int64_t written = MaxStrokes > 0 ? MaxStrokes + 1 : std::int64_t(Strokes) + 1;
    return std::int32_t(std::min(written, top));
}

TRoundRules RoundRules(const Protokoll::TKommandozeile& Options) {
    return {Options.Number("--max-strokes"), Options.Number("--shot-clock")};
}

TShotClock::TShotClock(std::int64_t Seconds)
    : FRunMs(std::clamp<std::int64_t>(Seconds, 0, INT32_MAX) * 1000) {}

void TShotClock::Update(std::optional<std::string_view> Lone, std::int64_t Now) {
    if (!Lone || FRunMs == 0) {
        FDue = Never;
        FSubject.clear();
        return;
    }
    if (FDue != Never && FSubject == *Lone)
        return;
    FSubject = *Lone;
    // A deadline beyond the 64-bit range becomes Never - 1, because Never means stopped.
    FDue = Now > Never - FRunMs ? Never - 1 : Now + FRunMs;
}

/*
 * Keeps the retry clock as a small state machine: Start opens the time window, then Due, Attempt
 * and Failed take turns until Expired or Stop.
 */
#include "U_Wiederverbindung.h"

#include <algorithm>

void TWiederverbindung::Start(std::int64_t Now, std::int64_t ForMs) {
    FActive = true;
    FTrying = false;
    FAttempts = 0;
    FNextAt = Now;
    FUntil = Now + std::max<std::int64_t>(ForMs, 0);
}

bool TWiederverbindung::Due(std::int64_t Now) const {
    return FActive && !FTrying && Now >= FNextAt && !Expired(Now);
}

void TWiederverbindung::Attempt(std::int64_t) {
    FTrying = true;
    ++FAttempts;
}

void TWiederverbindung::Failed(std::int64_t Now) {
    FTrying = false;
    // Failures 1 to 5 wait 1, 2, 4, 8 and 16 s; stopping at the limit also keeps the doubling from
    // overflowing.
    std::int64_t pause = FirstPauseMs;
    for (int i = 1; i < FAttempts && pause < MaxPauseMs; ++i)
        pause *= 2;
    FNextAt = Now + std::min(pause, MaxPauseMs);
}

bool TWiederverbindung::Expired(std::int64_t Now) const {
    // Already true during a pause whose end falls on or after FUntil.
    return FActive && !FTrying && std::max(Now, FNextAt) >= FUntil;
}

std::int64_t TWiederverbindung::NextInMs(std::int64_t Now) const {
    return FActive && !FTrying ? std::max<std::int64_t>(FNextAt - Now, 0) : 0;
}

std::int64_t TWiederverbindung::LeftMs(std::int64_t Now) const {
    return FActive ? std::max<std::int64_t>(FUntil - Now, 0) : 0;
}

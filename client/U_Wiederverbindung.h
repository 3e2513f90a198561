// When a lost game connection is tried again: at once, then after pauses
// that double from one second up to MaxPauseMs, until the time the server
// keeps a dropped player is over. Pure: the caller's clock in ms.
#pragma once

#include <cstdint>

class TWiederverbindung {
public:
    static constexpr std::int64_t FirstPauseMs = 1000;
    static constexpr std::int64_t MaxPauseMs = 16000;

    // The connection was lost at Now; tries until Now + ForMs.
    void Start(std::int64_t Now, std::int64_t ForMs);
    bool Active() const { return FActive; }
    // An attempt is due (none is under way and its time has come).
    bool Due(std::int64_t Now) const;
    // An attempt begins at Now.
    void Attempt(std::int64_t Now);
    // The attempt under way failed at Now: the next one waits a pause longer.
    void Failed(std::int64_t Now);
    // No time left for another attempt.
    bool Expired(std::int64_t Now) const;
    // Ms until the next attempt; 0 while one is under way or due.
    std::int64_t NextInMs(std::int64_t Now) const;
    // Ms until the time is over.
    std::int64_t LeftMs(std::int64_t Now) const;
    int Attempts() const { return FAttempts; }
    void Stop() { FActive = false; }

private:
    bool FActive = false;
    bool FTrying = false;
    int FAttempts = 0;
    std::int64_t FNextAt = 0;
    std::int64_t FUntil = 0;
};

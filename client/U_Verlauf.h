// Where each ball is drawn between the position lists received: every ball
// slides from where it was drawn when a fresh list came to where that list
// puts it, in one server step. The picture is one step late, and a rolling
// ball moves in every frame although lists change only every 50 ms.
//
// Pure: no clock, no widgets. Times are milliseconds on any steady clock.
#pragma once

#include "U_Regeln.h"
#include "U_Spielfeld.h"

#include <cstdint>
#include <vector>

class TBallVerlauf {
public:
    // The server moves balls every 50 ms.
    static constexpr std::int64_t StepMs = Protokoll::StepMs;
    // The strongest shot rolls 20 pixels a step. A list may come a step late,
    // and positions are whole pixels: a ball farther away than this did not
    // roll there (a new player at the tee, a rejoin) and is drawn there at once.
    static constexpr double MaxSlide = 2 * Protokoll::MaxStrength + 2.0;

    // A list that differs from the last one starts a new slide at At; the
    // same list again changes nothing.
    void Receive(const std::vector<TBallPos>& Positions, std::int64_t At);
    // Where each ball of the last list is drawn at Now.
    std::vector<TBallPos> At(std::int64_t Now) const;
    void Clear();

private:
    std::vector<TBallPos> FFrom;
    std::vector<TBallPos> FTo;
    std::int64_t FToAt = 0;
};

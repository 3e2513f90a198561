// Where each ball is drawn between the position lists received.
//
// Polled lists (an old server) carry no step: every ball slides from where
// it was drawn when a fresh list came to where that list puts it, in one
// server step.
//
// Pushed lists carry the server's step number, and steps come every 50 ms
// of the server's clock, so the picture is played out on that clock: step s
// is reached one step after it arrived. Arrivals jitter; a step later than
// the playout expected holds the ball where it is (it never leaps ahead
// afterwards), and the delay grows by that lateness and shrinks again slowly.
// Steps in which nothing moved are not pushed: a ball stays until the next.
//
// Pure: no clock, no widgets. Times are milliseconds on any steady clock.
#pragma once

#include "U_Regeln.h"
#include "U_Spielfeld.h"

#include <cstdint>
#include <deque>
#include <vector>

class TBallVerlauf {
public:
    // The server moves balls every 50 ms.
    static constexpr std::int64_t StepMs = Protokoll::StepMs;
    // The strongest shot rolls 20 pixels a step. A list may come a step late,
    // and positions are whole pixels: a ball farther away than this did not
    // roll there (a new player at the tee, a rejoin) and is drawn there at once.
    static constexpr double MaxSlide = 2 * Protokoll::MaxStrength + 2.0;
    // How fast a grown playout delay shrinks again, ms a ms: the ball plays
    // 2 % fast, too little to see, until steps come just in time again.
    static constexpr double DelayShrink = 0.02;
    // With more than this many steps waiting (after a stall) it plays
    // faster, by CatchUp for each step more, at most twice as fast.
    static constexpr double MaxLead = 3.0;
    static constexpr double CatchUp = 0.1;
    // Pushed steps kept for the playout.
    static constexpr std::size_t Kept = 64;

    // A polled list that differs from the last one starts a new slide at At;
    // the same list again changes nothing.
    void Receive(const std::vector<TBallPos>& Positions, std::int64_t At);
    // A pushed step's list, arrived at At. The last step again replaces its
    // list; a step number lower than the last starts the playout afresh (a
    // new connection or server).
    void ReceiveStep(std::int64_t Step, const std::vector<TBallPos>& Positions, std::int64_t At);
    // Where each ball of the last list is drawn at Now.
    std::vector<TBallPos> At(double Now) const;
    void Clear();

private:
    struct TStep {
        std::int64_t Step;
        std::vector<TBallPos> Pos;
    };
    // The playout position in steps at Now: step s is reached at
    // s * StepMs + base + StepMs, the base shrinking since it was set.
    double Playout(double Now) const;
    std::vector<TBallPos> Played(double Now) const;

    std::vector<TBallPos> FFrom;
    std::vector<TBallPos> FTo;
    std::int64_t FToAt = 0;

    std::deque<TStep> FSteps;
    double FBase = 0.0;   // arrival time minus the step's own time, ms
    double FBaseAt = 0.0; // when FBase was set
    double FShrink = DelayShrink;
};

// The times frames show: one every Period ms from the first, whatever the
// timer's wake-up jitter, so each frame shows the balls one period further
// on. Frames missed (a busy machine) are skipped, not made up.
class TFrameTakt {
public:
    explicit TFrameTakt(double PeriodMs) : FPeriod(PeriodMs) {}
    double Period() const { return FPeriod; }
    void Start(double Now) { FDue = Now; }
    // The time the frame drawn at Now shows; the next one is due a period later.
    double Frame(double Now);
    // Whole ms from Now until the next frame is due (a timer's unit).
    int Wait(double Now) const;

private:
    double FPeriod;
    double FDue = 0.0;
};

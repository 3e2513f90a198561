// The 50 ms motion tick of the server, the one place both the window and the
// headless mode take it from: a timer of the server's own loop that runs one
// motion step of every table of the server it drives, the tables in
// TPuttzentrale::StepSlices slices spread over the interval.
#pragma once

#include "U_Regeln.h"
#include "U_Schleife.h"

#include <chrono>
#include <cstdint>

class TPuttzentrale;

// When motion steps are due, on the server's clock: one every IntervalMs
// from the first. A wake-up that comes late runs the steps it missed at once,
// so that balls keep their real speed; beyond MaxCatchUp it runs that many
// and skips the rest (a machine that cannot keep up loses steps, not time).
// Pure: the caller passes the time.
class TSchrittplan {
public:
    static constexpr int DefaultCatchUp = 4;

    explicit TSchrittplan(std::int64_t IntervalMs = Protokoll::StepMs, int MaxCatchUp = DefaultCatchUp)
        : FInterval(IntervalMs), FMaxCatchUp(MaxCatchUp), FEarly(IntervalMs / 5) {}

    // The steps to run at Now (0 to MaxCatchUp); a wake-up a fifth of an
    // interval early still runs its step: timers jitter both ways.
    int Due(std::int64_t Now);
    // Wake-ups that ran more than one step, and steps skipped.
    std::uint64_t CaughtUp() const { return FCaughtUp; }
    std::uint64_t Skipped() const { return FSkipped; }

private:
    std::int64_t FInterval;
    int FMaxCatchUp;
    std::int64_t FEarly;
    bool FStarted = false;
    std::int64_t FNext = 0; // when the next step is due
    std::uint64_t FCaughtUp = 0;
    std::uint64_t FSkipped = 0;
};

class TTakt {
public:
    static constexpr int IntervalMs = int(Protokoll::StepMs);

    TTakt() = default;
    ~TTakt() { Stop(); }
    TTakt(const TTakt&) = delete;
    TTakt& operator=(const TTakt&) = delete;

    // Moves Server's balls, every table's every IntervalMs, until Stop; Server must outlive the run.
    void Start(TPuttzentrale& Server);
    // No motion step runs after Stop returns.
    void Stop();
    bool Running() const { return FServer != nullptr; }

    // Steps (every table's, one round of slices) run since the first Start, and those of them that began more
    // than one interval after the step before (a step missed its turn): what
    // STATUS reports, so that a health check sees a loop falling behind.
    std::uint64_t Steps() const { return FSteps; }
    std::uint64_t Late() const { return FLate; }
    const TSchrittplan& Plan() const { return FPlan; }
    // How often late and skipped steps are told in the log, at most.
    static constexpr std::int64_t ReportMs = 10000;

private:
    void Step();
    // One slice of the tables' motion step.
    void Slice();

    TPuttzentrale* FServer = nullptr;
    TSchleife::TTimerId FTimer = 0;
    int FSlice = 0; // the slice the next timer call steps
    std::uint64_t FSteps = 0;
    std::uint64_t FLate = 0;
    std::chrono::steady_clock::time_point FLast{};
    // In slices: a step is StepSlices of them.
    TSchrittplan FPlan;
    std::int64_t FReportAt = 0;
    std::uint64_t FCaughtUpTold = 0, FSkippedTold = 0;
};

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

private:
    void Step();

    TPuttzentrale* FServer = nullptr;
    TSchleife::TTimerId FTimer = 0;
    int FSlice = 0; // the slice the next timer call steps
    std::uint64_t FSteps = 0;
    std::uint64_t FLate = 0;
    std::chrono::steady_clock::time_point FLast{};
};

// A reader's copy of every ball, kept from the ball lines (U_Ballzeile.h):
// it steps each rolling ball itself, as the server does, and takes the
// server's word at every rest. Lines wait until the playout reaches their
// step, so that a rest seen early does not cut the last steps of a roll.
#pragma once

#include "U_Ball.h"
#include "U_Ballzeile.h"
#include "U_Kollisionskarte.h"

#include <array>
#include <cstdint>
#include <deque>

class TBallLauf {
public:
    static constexpr int Slots = TBallLine::MaxSlot;
    // Steps one ball is moved on at most in one call: a line from the
    // network may name any step; a real roll stops long before.
    static constexpr std::int64_t MaxSteps = 10000;
    // Lines kept waiting for one slot; beyond, the oldest is taken at once.
    static constexpr std::size_t MaxWaiting = 256;

    void SetCourse(const TKollisionskarte& Course) { FCourse = Course; }
    // Every slot free, nothing waiting, the counts kept.
    void Clear();
    // A line as it arrives; it takes effect when AdvanceTo reaches its step.
    void Take(const TBallLine& Line);
    // Every waiting line up to Step in its order, and every rolling ball
    // stepped to Step.
    void AdvanceTo(std::int64_t Step);
    // Takes every waiting line at once: after a refresh, or when no playout runs.
    void Flush();

    bool Seated(int Slot) const { return Valid(Slot) && FSlot[std::size_t(Slot)].Seated; }
    const TBall& Ball(int Slot) const { return FSlot[Valid(Slot) ? std::size_t(Slot) : 0].Ball; }
    // Where the ball will be one step after Step (the drawing's next point).
    TBallPos Next(int Slot) const;
    std::int64_t Step() const { return FStep; }

    // Rest, holed and lifted lines taken, and those whose place was not
    // where this copy's own steps had put the ball.
    std::uint64_t Rests() const { return FRests; }
    std::uint64_t Differences() const { return FDifferences; }

private:
    struct TSlot {
        TBall Ball;
        bool Seated = false;
        std::int64_t At = 0; // the step Ball is as after
        bool Rolls = false;  // the lines left it rolling: the next rest ends its roll
        std::deque<TBallLine> Waiting;
    };
    static bool Valid(int Slot) { return Slot >= 1 && Slot <= Slots; }
    // Steps the ball on to Step (at most MaxSteps), as MoveAllBalls does.
    void Roll(TSlot& S, std::int64_t Step);
    void Apply(TSlot& S, const TBallLine& Line);

    TKollisionskarte FCourse;
    std::array<TSlot, Slots + 1> FSlot{};
    std::int64_t FStep = 0;
    std::uint64_t FRests = 0;
    std::uint64_t FDifferences = 0;
};

// The server's step on the reader's clock, from the steps of the lines and
// when they came: the earliest arrival for its step sets the base, so the
// estimate is never behind a line already read; it follows later arrivals
// slowly, as a server clock that runs slow needs.
class TSchrittuhr {
public:
    static constexpr std::int64_t StepMs = 50;
    // ms a ms the base may move later.
    static constexpr double Drift = 0.02;

    void Arrived(std::int64_t Step, std::int64_t At);
    // The newest step the server can have made by Now; -1 before any line.
    std::int64_t StepAt(std::int64_t Now) const;
    // When the server made Step, by the same estimate.
    double TimeOf(std::int64_t Step) const { return FBase + double(Step) * double(StepMs); }

private:
    bool FSet = false;
    double FBase = 0.0; // when step 0 would have come, ms
    std::int64_t FBaseAt = 0;
};

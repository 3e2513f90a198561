/*
 * Replays the ball lines against a local copy of every ball. Take queues a line in its slot;
 * AdvanceTo and Flush pass waiting lines to Apply, which rolls the ball to the line's step,
 * compares the two at a rest and then lets the line overwrite the ball. A slot's At names the step
 * its ball stands at, so it has to follow each change. TSchrittuhr stands apart and estimates the
 * server's step from arrival times.
 */
#include "U_Balllauf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

} // namespace

void TBallLauf::Clear() {
    for (TSlot& s : FSlot)
        s = TSlot{};
    FStep = 0;
}

void TBallLauf::Take(const TBallLine& Line) {
    TSlot& s = FSlot[std::size_t(Line.Slot)];
    // The oldest goes first, so a slot's lines keep their order even when the queue is full.
    if (s.Waiting.size() >= MaxWaiting) {
        Apply(s, s.Waiting.front());
        s.Waiting.pop_front();
    }
    s.Waiting.push_back(Line);
}

void TBallLauf::Roll(TSlot& S, std::int64_t Step) {
    if (!S.Seated || !S.Ball.Rolling() || Step <= S.At) {
        if (Step > S.At)
            S.At = Step;
        return;
    }
    std::int64_t budget = MaxSteps;
    while (S.At < Step && budget-- > 0) {
        ++S.At;
        if (StepBall(S.Ball, FCourse))
            DropIntoHole(S.Ball, FCourse);
        if (!S.Ball.Rolling()) {
            S.At = Step;
            return;
        }
    }
    S.At = Step; // past the budget the ball waits for the server's rest
}

void TBallLauf::Apply(TSlot& S, const TBallLine& Line) {
    // Rolled first, so that the comparison below sees the ball as after the same step.
    Roll(S, Line.Step);
    switch (Line.Kind) {
    case TBallLine::TKind::Rest:
    case TBallLine::TKind::Holed:
        // The end of a roll; a ball put somewhere (START) was not rolled here.
        if (!S.Rolls)
            break;
        ++FRests;
        if (!S.Seated || S.Ball.Rolling() || !SameBits(S.Ball.Pos.X, Line.Ball.Pos.X) ||
            !SameBits(S.Ball.Pos.Y, Line.Ball.Pos.Y))
            ++FDifferences;
        break;
    case TBallLine::TKind::Lifted:
        ++FRests;
        break;
    default:
        break;
    }
    Line.Apply(S.Ball);
    if (Line.Kind == TBallLine::TKind::State)
        S.Seated = !Line.Free;
    else if (Line.Kind == TBallLine::TKind::Shot)
        S.Seated = true;
    // Kept apart from Rolling(), which the local steps may already have ended when the server's
    // rest is taken.
    S.Rolls = S.Seated && S.Ball.Rolling();
    // This may go back: a line for step 90 taken at step 100 sets At to 90, and the next Roll
    // makes up the ten steps.
    S.At = Line.Step;
}

void TBallLauf::AdvanceTo(std::int64_t Step) {
    if (Step > FStep)
        FStep = Step;
    for (int slot = 1; slot <= Slots; ++slot) {
        TSlot& s = FSlot[std::size_t(slot)];
        while (!s.Waiting.empty() && s.Waiting.front().Step <= Step) {
            Apply(s, s.Waiting.front());
            s.Waiting.pop_front();
        }
        Roll(s, Step);
    }
}

void TBallLauf::Flush() {
    for (int slot = 1; slot <= Slots; ++slot) {
        TSlot& s = FSlot[std::size_t(slot)];
        while (!s.Waiting.empty()) {
            if (s.Waiting.front().Step > FStep)
                FStep = s.Waiting.front().Step;
            Apply(s, s.Waiting.front());
            s.Waiting.pop_front();
        }
    }
    AdvanceTo(FStep);
}

TBallPos TBallLauf::Next(int Slot) const {
    if (!Valid(Slot))
        return {};
    TBall b = FSlot[std::size_t(Slot)].Ball;
    if (b.Rolling() && StepBall(b, FCourse))
        DropIntoHole(b, FCourse);
    return b.Pos;
}

void TSchrittuhr::Arrived(std::int64_t Step, std::int64_t At) {
    // If step 100 comes first, at 5030, the base is 30. Step 120 at 6100 then gives 100, but the
    // 1070 ms between allow only 21.4 more, so the base becomes 51.4.
    const double candidate = double(At) - double(Step) * double(StepMs);
    if (!FSet || candidate < FBase)
        FBase = candidate;
    else
        FBase = std::min(candidate, FBase + double(At - FBaseAt) * Drift);
    FSet = true;
    FBaseAt = At;
}

std::int64_t TSchrittuhr::StepAt(std::int64_t Now) const {
    if (!FSet)
        return -1;
    const double steps = std::floor((double(Now) - FBase) / double(StepMs));
    // Steps from the network may be anything: kept where an int64 holds them.
    if (!(steps > -1.0))
        return -1;
    return steps < 9e18 ? std::int64_t(steps) : std::int64_t(9e18);
}

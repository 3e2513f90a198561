#include "U_Verlauf.h"

#include <algorithm>
#include <cmath>

namespace {

bool Same(const std::vector<TBallPos>& A, const std::vector<TBallPos>& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](TBallPos L, TBallPos R) {
               return L.X == R.X && L.Y == R.Y;
           });
}

// Also false for a position that is no number: it is never slid towards.
bool Slides(TBallPos From, TBallPos To) {
    return std::hypot(To.X - From.X, To.Y - From.Y) <= TBallVerlauf::MaxSlide;
}

} // namespace

void TBallVerlauf::Receive(const std::vector<TBallPos>& Positions, std::int64_t At) {
    if (Same(Positions, FTo))
        return;
    std::vector<TBallPos> from = this->At(double(At));
    from.resize(Positions.size());
    for (std::size_t i = 0; i < Positions.size(); ++i)
        if (i >= FTo.size() || !Slides(from[i], Positions[i]))
            from[i] = Positions[i];
    FFrom = std::move(from);
    FTo = Positions;
    FToAt = At;
}

double TBallVerlauf::Playout(double Now) const {
    const double base = FBase - FShrink * std::max(0.0, Now - FBaseAt);
    return (Now - base) / double(StepMs) - 1.0;
}

void TBallVerlauf::ReceiveStep(std::int64_t Step, const std::vector<TBallPos>& Positions, std::int64_t At) {
    if (!FSteps.empty() && Step <= FSteps.back().Step) {
        if (Step == FSteps.back().Step) {
            FSteps.back().Pos = Positions; // the same step again, after a refresh: its clock stays
            return;
        }
        FSteps.clear();
    }
    const double now = double(At);
    const double offset = now - double(Step) * double(StepMs);
    if (FSteps.empty() || Playout(now) > double(Step) - 1.0) {
        // First, or later than the playout expected: the playout waits for it
        // here, so the ball goes on from where it was held.
        FBase = offset;
        FBaseAt = now;
    } else {
        // Re-anchored at its present value, so the playout does not jump.
        FBase -= FShrink * std::max(0.0, now - FBaseAt);
        FBaseAt = now;
    }
    FSteps.push_back({Step, Positions});
    while (FSteps.size() > Kept)
        FSteps.pop_front();
    const double lead = double(Step) - Playout(now);
    FShrink = std::clamp((lead - MaxLead) * CatchUp, DelayShrink, 1.0);
}

std::vector<TBallPos> TBallVerlauf::Played(double Now) const {
    const double q = Playout(Now);
    // The last step reached, and the one the ball is on its way to.
    auto next = std::upper_bound(FSteps.begin(), FSteps.end(), q,
                                 [](double Q, const TStep& S) { return Q < double(S.Step); });
    const TStep& to = next == FSteps.end() ? FSteps.back() : *next;
    const TStep& from = next == FSteps.begin() ? to : *std::prev(next);
    // Steps without a list moved nothing: the way to a step is its last StepMs.
    const double t = std::clamp(q - (double(to.Step) - 1.0), 0.0, 1.0);
    const std::vector<TBallPos>& last = FSteps.back().Pos;
    std::vector<TBallPos> drawn(last.size());
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (i >= to.Pos.size()) {
            drawn[i] = i < from.Pos.size() ? from.Pos[i] : last[i];
            continue;
        }
        const TBallPos b = to.Pos[i];
        if (i >= from.Pos.size() || !Slides(from.Pos[i], b)) {
            drawn[i] = &from == &to || t > 0.0 || i >= from.Pos.size() ? b : from.Pos[i];
            continue;
        }
        const TBallPos a = from.Pos[i];
        // The end is the received position exactly, not a rounded sum.
        drawn[i] = t >= 1.0 ? b : TBallPos{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
    }
    return drawn;
}

std::vector<TBallPos> TBallVerlauf::At(double Now) const {
    if (!FSteps.empty())
        return Played(Now);
    const double t = std::clamp((Now - double(FToAt)) / double(StepMs), 0.0, 1.0);
    std::vector<TBallPos> drawn(FTo.size());
    for (std::size_t i = 0; i < FTo.size(); ++i) {
        // The end is the received position exactly, not a rounded sum.
        drawn[i] = t >= 1.0 ? FTo[i]
                            : TBallPos{FFrom[i].X + (FTo[i].X - FFrom[i].X) * t,
                                       FFrom[i].Y + (FTo[i].Y - FFrom[i].Y) * t};
    }
    return drawn;
}

void TBallVerlauf::Clear() {
    FFrom.clear();
    FTo.clear();
    FToAt = 0;
    FSteps.clear();
    FBase = 0.0;
    FBaseAt = 0.0;
    FShrink = DelayShrink;
}

double TFrameTakt::Frame(double Now) {
    // Late by more than a frame, or a clock that went back: start again from now.
    if (Now - FDue >= FPeriod || FDue - Now > FPeriod)
        FDue = Now;
    const double shown = FDue;
    FDue += FPeriod;
    return shown;
}

int TFrameTakt::Wait(double Now) const {
    return int(std::clamp(std::ceil(FDue - Now), 0.0, FPeriod + 1.0));
}

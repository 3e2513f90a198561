#include "U_Verlauf.h"

#include <algorithm>
#include <cmath>

namespace {

bool Same(const std::vector<TBallPos>& A, const std::vector<TBallPos>& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](TBallPos L, TBallPos R) {
               return L.X == R.X && L.Y == R.Y;
           });
}

} // namespace

void TBallVerlauf::Receive(const std::vector<TBallPos>& Positions, std::int64_t At) {
    if (Same(Positions, FTo))
        return;
    std::vector<TBallPos> from = this->At(At);
    from.resize(Positions.size());
    for (std::size_t i = 0; i < Positions.size(); ++i) {
        const bool known = i < FTo.size();
        const double dx = Positions[i].X - from[i].X;
        const double dy = Positions[i].Y - from[i].Y;
        // Also catches a position that is no number: it is never slid towards.
        if (!known || !(std::hypot(dx, dy) <= MaxSlide))
            from[i] = Positions[i];
    }
    FFrom = std::move(from);
    FTo = Positions;
    FToAt = At;
}

std::vector<TBallPos> TBallVerlauf::At(std::int64_t Now) const {
    const double t = std::clamp(double(Now - FToAt) / double(StepMs), 0.0, 1.0);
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
}

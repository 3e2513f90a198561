#include "U_Bewegung.h"

// Placeholder until the motion step lands.
bool RollsAtSpeed(double Speed) { return static_cast<long double>(Speed) > 0.2L; }

bool MoveBall(TPlayer& Player, const TSpielfeld& Course) {
    (void)Player;
    (void)Course;
    return false;
}

void MoveAllBalls(TPlayerTable& Players, const TSpielfeld& Course) {
    for (int i = 1; i <= MaxPlayers; ++i)
        MoveBall(Players[std::size_t(i)], Course);
}

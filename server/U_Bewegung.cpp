/*
 * Each slot is stepped first and tested for the hole only if it moved, so a ball at rest can never
 * drop.
 */
#include "U_Bewegung.h"

bool MoveBall(TPlayer& Player, const TKollisionskarte& Course) {
    return Player.Occupied() && StepBall(Player, Course);
}

bool MoveAllBalls(TPlayerTable& Players, const TKollisionskarte& Course) {
    bool dropped = false;
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = Players[std::size_t(i)];
        if (MoveBall(p, Course) && DropIntoHole(p, Course))
            dropped = true;
    }
    return dropped;
}

// A ball in motion for the motion tests.
#pragma once

#include "U_Spieler.h"

#include <cmath>

inline TPlayer RollingBall(double X, double Y, double VX, double VY) {
    TPlayer p;
    p.Name = "ball";
    p.CanShoot = false;
    p.Pos = {X, Y};
    p.VX = VX;
    p.VY = VY;
    p.Speed = std::sqrt(VX * VX + VY * VY);
    return p;
}

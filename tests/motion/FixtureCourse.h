// Small courses drawn in the test. Pixel (0, 0) always carries the wall
// colour, since that pixel defines it; everything else is open ground unless
// a wall rectangle covers it.
#pragma once

#include "U_Spielfeld.h"

#include <QImage>

#include <vector>

struct TWallRect {
    int X, Y, W, H;
};

inline constexpr QRgb FixtureWall = 0xFF808080;
inline constexpr QRgb FixtureGround = 0xFF20A020;

inline QImage FixtureImage(int Width, int Height, const std::vector<TWallRect>& Walls) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(FixtureGround);
    image.setPixel(0, 0, FixtureWall);
    for (const TWallRect& r : Walls)
        for (int x = r.X; x < r.X + r.W; ++x)
            for (int y = r.Y; y < r.Y + r.H; ++y)
                image.setPixel(x, y, FixtureWall);
    return image;
}

inline TSpielfeld FixtureCourse(int Width, int Height, const std::vector<TWallRect>& Walls) {
    TSpielfeld course;
    course.LoadImage(FixtureImage(Width, Height, Walls));
    return course;
}

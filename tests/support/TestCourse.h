// Small courses for tests: a wall border one pixel wide around open ground.
#pragma once

#include <QImage>
#include <QPoint>

inline QImage BorderedCourse(int Width, int Height, QRgb Wall, QRgb Ground, QPoint Start) {
    QImage img(Width, Height, QImage::Format_RGB32);
    img.fill(Ground);
    for (int x = 0; x < Width; ++x) {
        img.setPixel(x, 0, Wall);
        img.setPixel(x, Height - 1, Wall);
    }
    for (int y = 0; y < Height; ++y) {
        img.setPixel(0, y, Wall);
        img.setPixel(Width - 1, y, Wall);
    }
    img.setPixel(Start, qRgb(0, 0, 0));
    return img;
}

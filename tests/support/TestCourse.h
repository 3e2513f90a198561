// Courses for tests: small ones drawn in memory, the shipped one, and the
// working directory both programs read "test.bmp" from.
#pragma once

#include "U_Kursbild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

// A wall border one pixel wide around open ground, the start pixel black.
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

// A 40 x 30 course: grey wall border, green ground, start at (12, 7).
inline QImage SmallCourse() {
    return BorderedCourse(40, 30, qRgb(128, 128, 128), qRgb(0, 128, 0), {12, 7});
}

// The same with a hole at x 29 to 31, y 5 to 9: "SHOT 40 0" from the tee
// drops into it in the fifth step, at speed 3.
inline QImage HoleCourse() {
    QImage img = SmallCourse();
    for (int x = 29; x <= 31; ++x)
        for (int y = 5; y <= 9; ++y)
            img.setPixel(x, y, qRgb(255, 0, 255));
    return img;
}

// The client tests' course: Width x Height, grey border, green ground, start at (5, 5).
inline QImage ClientCourse(int Width = 40, int Height = 30) {
    return BorderedCourse(Width, Height, qRgb(128, 128, 128), qRgb(0, 160, 0), {5, 5});
}

// Saves ClientCourse(Width, Height) as a BMP at Path, making the folders on the way.
inline bool WriteCourse(const QString& Path, int Width = 40, int Height = 30) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    return ClientCourse(Width, Height).save(Path, "BMP");
}

// Courses of wall rectangles. Pixel (0, 0) always carries the wall colour,
// since that pixel defines it; everything else is open ground unless a wall
// rectangle covers it.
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
    LoadImage(course, FixtureImage(Width, Height, Walls));
    return course;
}

// The course the programs ship with.
inline QString ShippedCourse() {
    return PUTT_COURSES_DIR "/test.bmp";
}

// A temp directory holding the shipped course as "test.bmp".
struct TCourseDir {
    TCourseDir() { QFile::copy(ShippedCourse(), Dir.filePath("test.bmp")); }
    std::string Path() const { return Dir.path().toStdString(); }
    std::string Course() const { return Dir.filePath("test.bmp").toStdString(); }
    QTemporaryDir Dir;
};

// Changes the working directory for one scope and puts it back.
class TWorkingDir {
public:
    explicit TWorkingDir(const QString& Dir) : FOld(QDir::currentPath()) { FEntered = QDir::setCurrent(Dir); }
    ~TWorkingDir() { QDir::setCurrent(FOld); }
    TWorkingDir(const TWorkingDir&) = delete;
    TWorkingDir& operator=(const TWorkingDir&) = delete;
    bool Entered() const { return FEntered; }

private:
    QString FOld;
    bool FEntered = false;
};

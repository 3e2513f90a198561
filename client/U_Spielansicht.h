// The game picture and the aiming rule, free of sockets and widgets, so the
// window, the tests and the benchmark draw exactly the same frame.
#pragma once

#include "U_Puttpartie.h"
#include "U_Spielfeld.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

namespace Spielansicht {

inline constexpr double MinStrength = 1.0;
inline constexpr double MaxStrength = 20.0;
inline constexpr double PixelsPerStrength = 10.0;
inline constexpr double ShotThreshold = 0.2;
inline constexpr int BallRadius = 5;
inline constexpr int RowHeight = 13;
inline constexpr int ShotsX = 10;
inline constexpr int NameX = 30;
inline constexpr int AimWidth = 5;

// The aim line: from the own ball along the shot vector.
struct TAimLine {
    bool Visible = false;
    TBallPos From;
    TBallPos Vector;
};

// Truncates toward zero; values beyond the drawable range are pinned to it,
// and a value that is not a number gives 0, so no conversion is undefined.
int Pixel(double Value);

// Score texts and balls drawn once and copied from then on: laying out text
// is most of a frame's cost otherwise. Bounded; it forgets everything when full.
class TSpriteCache {
public:
    // The text in Color on an opaque Background, its top-left corner at (0, 0).
    const QImage& Text(const QString& Text, QRgb Color, QRgb Background, const QFont& Font);
    // A ball filling the box (0, 0) to (Width, Height) with a 1 pixel black outline.
    const QImage& Ball(QRgb Color, int Width, int Height);

private:
    static constexpr qsizetype MaxEntries = 2048;
    const QImage& Keep(QHash<QString, QImage>& Cache, const QString& Key, QImage Image);
    QHash<QString, QImage> FTexts;
    QHash<QString, QImage> FBalls;
};

// Draws the course, the aim line, then every player's score row and ball in
// list order into Buffer, which takes the course's size. An empty course
// gives an empty buffer.
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TPuttpartie::TPlayer>& Players,
                const TAimLine& Aim, const QFont& Font, TSpriteCache& Cache);
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TPuttpartie::TPlayer>& Players,
                const TAimLine& Aim, const QFont& Font);

struct TAim {
    double Strength;
    TBallPos Vector;
};

// The shot towards the pointer (X, Y) from the ball at Ball: its length is the
// pointer's distance limited to 10 to 200 pixels. The pointer exactly on the
// centre has no direction: Previous is kept.
TAim AimAt(TBallPos Ball, double X, double Y, const TAim& Previous);

} // namespace Spielansicht

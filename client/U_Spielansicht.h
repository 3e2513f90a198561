// The game picture and the aiming rule, free of sockets and widgets, so the
// window, the tests and the benchmark draw exactly the same frame.
#pragma once

#include "U_Protokoll.h"
#include "U_Regeln.h"
#include "U_Spielfeld.h"
#include "U_Tisch.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Spielansicht {

inline constexpr double MinStrength = 1.0;
inline constexpr double MaxStrength = Protokoll::MaxStrength;
// The aim line is the SHOT vector itself.
inline constexpr double PixelsPerStrength = Protokoll::ShotScale;
inline constexpr int BallRadius = 5;
inline constexpr int RowHeight = 13;
inline constexpr int ShotsX = 10;
inline constexpr int NameX = 30;
inline constexpr int AimWidth = 5;
// A holed ball is drawn this much smaller, down in the hole.
inline constexpr int SunkRadius = 3;
// The ring around the own ball.
inline constexpr int OwnRingRadius = 8;

// The aim line: from the own ball along the shot vector.
struct TAimLine {
    bool Visible = false;
    TBallPos From;
    TBallPos Vector;
};

// What the frame shows besides the course and the balls.
struct TView {
    int Own = -1;            // index in Players of the own entry; -1: none
    std::vector<bool> Holed; // by index in Players; a missing entry is not holed
    QString Notice;          // one line over the course, e.g. when the own ball dropped
    bool Result = false;     // the round is over: the result table over the course
};

// One row of the result table.
struct TRank {
    int Place = 0; // 0: not holed out, no place
    std::string Name;
    std::int32_t Shots = 0;
    bool Holed = false;
};

// The result: players who holed out by strokes, best first, equal strokes
// sharing a place (1, 1, 3); after them those still out on the course, in
// list order, without a place. Free slots are left out.
std::vector<TRank> Ranking(const std::vector<TMitspieler>& Players, const std::vector<bool>& Holed);

// Where the result table and its button lie in a picture of Size.
struct TResultLayout {
    QRect Panel;
    QRect Button; // the window's "Nächste Runde" goes here
    int Rows = 0; // rows shown; with more players the last says how many are left out
};
TResultLayout ResultLayout(QSize Size, int Players);

// The course as drawn: hole pixels dark with a light rim, never magenta.
QImage CoursePicture(const TSpielfeld& Course);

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
    // CoursePicture, made again only when the course image changes.
    const QImage& Course(const TSpielfeld& Course);

private:
    static constexpr qsizetype MaxEntries = 2048;
    const QImage& Keep(QHash<QString, QImage>& Cache, const QString& Key, QImage Image);
    QHash<QString, QImage> FTexts;
    QHash<QString, QImage> FBalls;
    // Held, not only compared: a freed bitmap's address could come again.
    std::shared_ptr<const TBitmap> FCourseSource;
    QImage FCourse;
};

// Draws the course, the aim line, then every player's score row and ball in
// list order, the own ball once more on top with its ring, then the notice
// and the result table, into Buffer, which takes the course's size. An
// empty course gives an empty buffer.
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TMitspieler>& Players,
                const TAimLine& Aim, const TView& View, const QFont& Font, TSpriteCache& Cache);
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TMitspieler>& Players,
                const TAimLine& Aim, const TView& View, const QFont& Font);

struct TAim {
    double Strength;
    TBallPos Vector;
};

// The shot towards the pointer (X, Y) from the ball at Ball: its length is the
// pointer's distance limited to 10 to 200 pixels. The pointer exactly on the
// centre has no direction: Previous is kept.
TAim AimAt(TBallPos Ball, double X, double Y, const TAim& Previous);

} // namespace Spielansicht

// The game picture and the aiming rule, free of sockets and widgets, so the
// window, the tests and the benchmark draw exactly the same frame.
//
// The course is scaled to fit the view with its aspect ratio kept and centred
// on the wall colour; balls, rings and texts are drawn at the device's own
// resolution, so nothing is an enlarged picture.
#pragma once

#include "U_Protokoll.h"
#include "U_Regeln.h"
#include "U_Spielfeld.h"
#include "U_Tisch.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace Spielansicht {

inline constexpr double MinStrength = 1.0;
inline constexpr double MaxStrength = Protokoll::MaxStrength;
// The aim line is the SHOT vector itself.
inline constexpr double PixelsPerStrength = Protokoll::ShotScale;
inline constexpr int BallRadius = 5;
inline constexpr int AimWidth = 5;
// A holed ball is drawn this much smaller, down in the hole.
inline constexpr int SunkRadius = 3;
// The ring around the own ball.
inline constexpr int OwnRingRadius = 8;
// The power meter beside the own ball, in view pixels whatever the scale.
inline constexpr int MeterWidth = 8;
inline constexpr int MeterHeight = 44;
inline constexpr int MeterGap = 14; // from the ball's centre to the meter's near edge

// The aim line: from the own ball along the shot vector.
struct TAimLine {
    bool Visible = false;
    TBallPos From;
    TBallPos Vector;
    double Strength = 0.0; // the power meter's fill: Strength / MaxStrength
};

// Where the course lies in a view: scaled by Scale (view pixels a course
// pixel) and moved by Offset, both in the view's logical pixels.
struct TFit {
    double Scale = 1.0;
    QPointF Offset;
    QSize Course;
    qreal Dpr = 1.0; // device pixels a logical pixel

    QPointF ToView(TBallPos Pos) const;
    // The course pixel under a view point: the same whole pixel as a
    // pointer at 1:1 would give.
    TBallPos ToCourse(QPointF At) const;
    // The course's rectangle in the view, in device pixels, whole.
    QRect DeviceRect() const;
    // The same in logical pixels (exact at every device ratio).
    QRectF ViewRect() const;
};

// The whole course in View, aspect kept, centred. A course that fits exactly
// lies at 1:1 from the top-left corner.
TFit FitCourse(QSize Course, QSize View, qreal Dpr = 1.0);

// One row of the result table.
struct TRank {
    int Place = 0; // 0: not finished, no place
    std::string Name;
    std::int32_t Shots = 0;
    bool Holed = false;
    bool Lifted = false; // finished off the hole, placed by the strokes written
    int Index = -1;      // the entry's index in the player list
};

// The result: players who holed out or were lifted by strokes, best first,
// equal strokes sharing a place (1, 1, 3); after them those still out on the
// course, in list order, without a place. Free slots are left out.
std::vector<TRank> Ranking(const std::vector<TMitspieler>& Players, const std::vector<bool>& Holed,
                           const std::vector<bool>& Lifted = {});

// The course's size in pixels.
inline QSize CourseSize(const TSpielfeld& Course) {
    return {Course.Width(), Course.Height()};
}

// The course as drawn: hole pixels dark with a light rim, never magenta.
QImage CoursePicture(const TSpielfeld& Course);

// Truncates toward zero; values beyond the drawable range are pinned to it,
// and a value that is not a number gives 0, so no conversion is undefined.
int Pixel(double Value);

// Colours repeat every ten slots: the ten after them carry a mark in the
// ball (a dot, a ring, bars, a cross, ...), one mark for each ten slots.
// Index is the entry's place in the player list (slot - 1); 0 is plain.
int BallPattern(std::size_t Index);
// The mark for Pattern over a ball of Color filling Box.
void PaintBallPattern(QPainter& P, const QRectF& Box, QRgb Color, int Pattern);

// Balls and the course at the view's size drawn once and copied from then
// on. Bounded; it forgets the balls when full.
class TSpriteCache {
public:
    // Quarter pixels a ball's sprite may be shifted by, on each axis.
    static constexpr int Phases = 4;
    // A ball filling the box (0, 0) to (Width, Height) device pixels with a 1 pixel black outline,
    // shifted right and down by PhaseX and PhaseY quarter pixels (0 to Phases - 1). Shifted
    // sprites are antialiased, so a ball between two pixels is drawn between them.
    const QImage& Ball(QRgb Color, int Width, int Height, int PhaseX = 0, int PhaseY = 0, int Pattern = 0);
    // CoursePicture scaled to the fit's device rectangle, made again only
    // when the course image or the size changes.
    const QPixmap& Course(const TSpielfeld& Course, const TFit& Fit);

private:
    static constexpr qsizetype MaxEntries = 2048;
    // Looked up for every ball a frame draws: a key that needs no text to be made.
    struct TBallKey {
        QRgb Color;
        int Width, Height, PhaseX, PhaseY, Pattern;
        friend bool operator==(const TBallKey&, const TBallKey&) = default;
        friend std::size_t qHash(const TBallKey& Key, std::size_t Seed = 0) {
            return qHashMulti(Seed, Key.Color, Key.Width, Key.Height, Key.PhaseX, Key.PhaseY, Key.Pattern);
        }
    };
    QHash<TBallKey, QImage> FBalls;
    // Held, not only compared: a freed bitmap's address could come again.
    std::shared_ptr<const TBitmap> FCourseSource;
    QImage FPicture; // at the course's own size
    QSize FScaledSize;
    QPixmap FScaled;
};

// What one frame shows.
struct TScene {
    const TSpielfeld* Course = nullptr;
    TFit Fit;
    const TTisch* Table = nullptr;
    TAimLine Aim;
    QString Notice; // one line over the course, e.g. when the own ball dropped
    QFont Font;
};

// The view rectangles a frame's items cover, for the repaint of what changed.
QRect BallRect(const TFit& Fit, TBallPos Pos);
QRect AimRect(const TFit& Fit, const TAimLine& Aim);
QRect NoticeRect(const TFit& Fit, const QString& Notice, const QFont& Font);
// The power meter's frame for the aim, inside the course's rectangle.
QRect MeterRect(const TFit& Fit, const TAimLine& Aim);

// Where After differs from Before (same course and fit) in a view of View:
// the balls' old and new rectangles, the aim line's, the notice's, widened
// to whole tiles. Painting clips to it, so a
// ball partly inside is drawn again only there.
QRegion Changed(const TScene& Before, const TScene& After, QSize View);

// Paints the scene's part inside Dirty (view pixels): the wall colour around
// the course, the course, the aim line with its power meter, every ball in
// list order, the own ball once more on top with its ring, then the notice.
void PaintGame(QPainter& P, const TScene& Scene, const QRegion& Dirty, TSpriteCache& Cache);

// The whole scene at 1:1 into Buffer, which takes the course's size; an
// empty course gives an empty buffer. For tests and the benchmark.
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const TTisch& Table, const TAimLine& Aim,
                const QString& Notice, const QFont& Font, TSpriteCache& Cache);

struct TAim {
    double Strength;
    TBallPos Vector;
};

// The shot towards the pointer (X, Y) from the ball at Ball: its length is the
// pointer's distance limited to 10 to 200 pixels. The pointer exactly on the
// centre has no direction: Previous is kept.
TAim AimAt(TBallPos Ball, double X, double Y, const TAim& Previous);

// A name as shown, from the wire.
QString Latin1(const std::string& Text);

} // namespace Spielansicht

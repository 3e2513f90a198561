/*
 * Turns a scene (course, table of balls, aim line, notice) into pixels and works out which parts
 * of the view must be painted again. FitCourse gives a TFit, and the geometry goes through its
 * rounded device rectangle, so balls, rings, course picture and mouse positions agree on one grid.
 * Changed compares two scenes and yields a region; PaintGame takes such a region and draws the
 * layers that touch it, taking ball sprites and the scaled course from a TSpriteCache kept between
 * calls. The same rectangle functions serve both sides, so a change to what is drawn must be
 * matched in them. RenderGame paints a whole course into an image, while Ranking and AimAt are
 * plain calculations without drawing.
 */
#include "U_Spielansicht.h"

#include "U_Kursbild.h"
#include "U_Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Spielansicht {

// Truncates towards zero, so 2.9 gives 2 and -2.9 gives -2. Casting a NaN or an out-of-range
// double to int is undefined, so both are dealt with before the cast. NaN needs its own test
// because it fails both comparisons; infinities are caught by the limits.
int Pixel(double Value) {
    // Far outside any course, still safe for QPainter's integer arithmetic.
    constexpr double Limit = 1.0e6;
    if (std::isnan(Value))
        return 0;
    if (Value > Limit)
        return int(Limit);
    if (Value < -Limit)
        return -int(Limit);
    return static_cast<int>(Value);
}

QString Latin1(const std::string& Text) {
    return Protokoll::FromWire(Text);
}

// Offset and Scale are in view pixels, so both are multiplied by Dpr. Rounding makes the course
// start and end on whole device pixels: 300 course pixels at Scale 1.5 and Dpr 1.25 are 562.5,
// rounded to 563.
QRect TFit::DeviceRect() const {
    const auto whole = [](double V) { return Pixel(std::round(V)); };
    return {whole(Offset.x() * Dpr), whole(Offset.y() * Dpr), whole(Course.width() * Scale * Dpr),
            whole(Course.height() * Scale * Dpr)};
}

// Divides the rounded device rectangle back instead of using Offset and Scale directly, so its
// edges may be fractions of a view pixel but match what is painted.
QRectF TFit::ViewRect() const {
    const QRect d = DeviceRect();
    return {d.x() / Dpr, d.y() / Dpr, d.width() / Dpr, d.height() / Dpr};
}

namespace {

// Device pixels a course pixel, across and down; D is the fit's device rectangle.
QPointF DeviceScale(const TFit& Fit, const QRect& D) {
    // An empty course would make the division below divide by zero. The scale comes from the
    // rounded size, 563 / 300 rather than 1.875, and so may differ slightly between across and
    // down.
    if (Fit.Course.isEmpty())
        return {1.0, 1.0};
    return {double(D.width()) / Fit.Course.width(), double(D.height()) / Fit.Course.height()};
}

QPointF DeviceScale(const TFit& Fit) {
    return DeviceScale(Fit, Fit.DeviceRect());
}

// Called a few times for every ball a frame: the rectangle is worked out once.
QPointF ToDevice(const TFit& Fit, TBallPos Pos) {
    const QRect d = Fit.DeviceRect();
    const QPointF k = DeviceScale(Fit, d);
    return {d.x() + Pos.X * k.x(), d.y() + Pos.Y * k.y()};
}

} // namespace

QPointF TFit::ToView(TBallPos Pos) const {
    const QPointF d = ToDevice(*this, Pos);
    return {d.x() / Dpr, d.y() / Dpr};
}

// Undoes ToView and rounds down to a whole course pixel. Floor rather than truncation matters left
// of and above the course: -0.4 becomes -1, not 0. Points in the letterbox are not clamped, so
// results may lie outside the course.
TBallPos TFit::ToCourse(QPointF At) const {
    const QRect d = DeviceRect();
    // An empty fit has no inverse, and the divisions below need a size above zero.
    if (d.width() <= 0 || d.height() <= 0)
        return {};
    const double x = (At.x() * Dpr - d.x()) * Course.width() / d.width();
    const double y = (At.y() * Dpr - d.y()) * Course.height() / d.height();
    return {std::floor(x), std::floor(y)};
}

// Fits the whole course into the view, keeping its proportions and centring it. A 400 by 300
// course in a 1000 by 600 view takes the smaller of 2.5 and 2.0, so Scale is 2 and Offset is 100
// across, 0 down.
TFit FitCourse(QSize Course, QSize View, qreal Dpr) {
    TFit fit;
    fit.Course = Course;
    // ViewRect and ToView divide by Dpr, so it must be above zero; NaN fails the test too and
    // becomes 1.
    fit.Dpr = Dpr > 0 ? Dpr : 1.0;
    if (Course.isEmpty() || View.isEmpty()) {
        fit.Scale = 0.0; // nothing shows, every point maps to the corner
        return fit;
    }
    fit.Scale = std::min(double(View.width()) / Course.width(), double(View.height()) / Course.height());
    fit.Offset = {(View.width() - Course.width() * fit.Scale) / 2,
                  (View.height() - Course.height() * fit.Scale) / 2};
    return fit;
}

// The pattern goes up by one each time the colours have all been used, so balls sharing a colour
// still differ. With n colours, indexes 0 to n - 1 get pattern 0, the next n get 1, and index 10 n
// starts again at 0.
int BallPattern(std::size_t Index) {
    return int(Index / Protokoll::Colors.size() % 10);
}

void PaintBallPattern(QPainter& P, const QRectF& Box, QRgb Color, int Pattern) {
    // Pattern 0 is the plain ball, and a box under 4 pixels is too small to show a mark.
    if (Pattern <= 0 || Box.width() < 4)
        return;
    // Light marks on dark balls, dark ones on light balls.
    const QColor ink = qGray(Color) < 110 ? QColor(Qt::white) : QColor(Qt::black);
    const QPointF c = Box.center();
    const double r = Box.width() / 2.0;
    const double w = std::max(1.0, r / 3.0);
    P.save();
    P.setRenderHint(QPainter::Antialiasing);
    // The bars and the half below reach to the edge of the box; this clip trims them to the ball's
    // round shape. It replaces the painter's clip until the restore at the end.
    P.setClipRegion(QRegion(Box.toAlignedRect(), QRegion::Ellipse));
    P.setPen(QPen(ink, w, Qt::SolidLine, Qt::FlatCap));
    P.setBrush(Qt::NoBrush);
    // A diagonal end lies at 0.62 r both across and down, which is about 0.88 r from the centre.
    const double a = r * 0.62; // within the outline
    switch (Pattern) {
    case 1: // a dot
        P.setPen(Qt::NoPen);
        P.setBrush(ink);
        P.drawEllipse(c, r * 0.38, r * 0.38);
        break;
    case 2: // a ring
        P.drawEllipse(c, r * 0.5, r * 0.5);
        break;
    case 3: // a bar across
        P.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        break;
    case 4: // a bar down
        P.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    case 5: // a rising diagonal
        P.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
        break;
    case 6: // a falling diagonal
        P.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        break;
    case 7: // a plus
        P.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        P.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    case 8: // a cross
        P.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        P.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
        break;
    // Pattern 9, and whatever a caller passes above it. The rectangle becomes a half disc through
    // the clip.
    default: // the upper half
        P.setPen(Qt::NoPen);
        P.setBrush(ink);
        P.drawRect(QRectF(Box.left(), Box.top(), Box.width(), Box.height() / 2.0));
        break;
    }
    P.restore();
}

// Draws a sprite once for each combination of colour, size, shift and pattern, then hands out the
// stored one. The reference points into the cache, and a later call may clear it, so use it at
// once and don't keep it.
const QImage& TSpriteCache::Ball(QRgb Color, int Width, int Height, int PhaseX, int PhaseY, int Pattern) {
    const TBallKey key{Color, Width, Height, PhaseX, PhaseY, Pattern};
    if (const auto it = FBalls.constFind(key); it != FBalls.constEnd())
        return *it;
    // Sizes change with the view, so keys would pile up without a bound. Everything is dropped at
    // once, before the insert, so the new sprite survives.
    if (FBalls.size() >= MaxEntries)
        FBalls.clear();
    // One pixel more each way for the shifted outline.
    QImage image(Width + 2, Height + 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and those outside the ball must stay see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(Color));
    if (PhaseX == 0 && PhaseY == 0) {
        // With a one pixel pen this covers Width + 1 by Height + 1 pixels, which is why DrawBall
        // passes its box size less one.
        p.drawEllipse(QRect(0, 0, Width, Height)); // on whole pixels: crisp, as ever
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        // The aliased outline runs through pixel centres; so does this one, shifted.
        p.drawEllipse(QRectF(0.5 + PhaseX / double(Phases), 0.5 + PhaseY / double(Phases), Width, Height));
    }
    PaintBallPattern(p, QRectF(PhaseX / double(Phases), PhaseY / double(Phases), Width + 1, Height + 1),
                     Color, Pattern);
    // The painter has to let go of the image before it is moved into the cache.
    p.end();
    return *FBalls.insert(key, std::move(image));
}

// Keeps two stages: the picture with its holes, rebuilt when the course's bitmap is another one,
// and the scaled pixmap, rebuilt when the device size changes. Repaints at an unchanged size
// therefore cost no scaling.
const QPixmap& TSpriteCache::Course(const TSpielfeld& Course, const TFit& Fit) {
    if (Course.SharedBitmap() != FCourseSource) {
        FPicture = CoursePicture(Course);
        FCourseSource = Course.SharedBitmap();
        // A default QSize is -1 by -1, which no fit from FitCourse gives, so the new picture is
        // scaled below even if the view kept its size.
        FScaledSize = {};
    }
    const QSize size = Fit.DeviceRect().size();
    if (size != FScaledSize) {
        FScaledSize = size;
        if (FPicture.isNull() || size.isEmpty()) {
            FScaled = QPixmap();
        } else {
            // Smooth when shrinking; whole pixels stay sharp when growing.
            const bool shrink = size.width() < FPicture.width() || size.height() < FPicture.height();
            FScaled = QPixmap::fromImage(
                size == FPicture.size()
                    ? FPicture
                    : FPicture.scaled(size, Qt::IgnoreAspectRatio,
                                      shrink ? Qt::SmoothTransformation : Qt::FastTransformation));
        }
        FScaled.setDevicePixelRatio(Fit.Dpr);
    }
    return FScaled;
}

namespace {

// Full alpha is part of each value, since CoursePicture writes them straight into the pixels.
constexpr QRgb HoleDark = 0xFF101010;
constexpr QRgb HoleEdge = 0xFF383838;
constexpr QRgb HoleRim = 0xFFE8E8E8;
constexpr int RimWidth = 2;

// A ball's box in device pixels; Radius in course pixels, never under 2.5 view pixels.
QRect DeviceBallBox(const TFit& Fit, TBallPos Pos, double Radius) {
    const QPointF c = ToDevice(Fit, Pos);
    const double r = std::max(Radius * DeviceScale(Fit).x(), 2.5 * Fit.Dpr);
    const int x1 = Pixel(c.x() - r);
    const int y1 = Pixel(c.y() - r);
    const int x2 = Pixel(c.x() + r);
    const int y2 = Pixel(c.y() + r);
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// The own ring's radius and line width in device pixels.
int RingRadius(const TFit& Fit) {
    return std::max(Pixel(OwnRingRadius * DeviceScale(Fit).x()), Pixel(6 * Fit.Dpr));
}
int LineWidth(const TFit& Fit) {
    return std::max(1, Pixel(std::round(Fit.Dpr)));
}

QRect ToViewRect(const TFit& Fit, const QRect& Device) {
    const double d = Fit.Dpr;
    return QRectF(Device.x() / d, Device.y() / d, Device.width() / d, Device.height() / d).toAlignedRect();
}

// Expects a painter set to device pixels, as PaintGame does, so that a sprite pixel lands on a
// device pixel.
void DrawBall(QPainter& P, const TFit& Fit, const QRegion& Dirty, TSpriteCache& Cache,
              const TMitspieler& Player, bool Holed, int Pattern) {
    const QRgb color = QRgb(Player.Color);
    const QRect box = DeviceBallBox(Fit, Player.Pos, Holed ? SunkRadius : BallRadius);
    if (!Dirty.intersects(ToViewRect(Fit, box)))
        return;
    // Down in the hole: smaller and in the hole's shadow.
    const QRgb drawn = Holed ? QColor(color).darker(160).rgb() : color;
    // The box starts at the truncated corner; the rest of the way goes into the sprite's shift.
    const QPointF c = ToDevice(Fit, Player.Pos);
    const double r = (box.width() - 1) / 2.0;
    // Turns the part lost by truncation into one of Phases steps, so a slow ball glides instead of
    // jumping from pixel to pixel. For a centre at 10.5 and a box from 7 to 13, r is 3, the corner
    // 7.5 and the rest 0.5. The clamp is needed because r comes from the width alone but serves
    // both axes, and because truncation left of zero goes the other way and leaves a negative
    // rest.
    const auto phase = [](double Corner, int Whole) {
        const double rest = Corner - Whole;
        return std::isfinite(rest) ? std::clamp(int(rest * TSpriteCache::Phases), 0, TSpriteCache::Phases - 1)
                                   : 0;
    };
    const int px = phase(c.x() - r, box.left());
    const int py = phase(c.y() - r, box.top());
    P.drawImage(box.topLeft(), Cache.Ball(drawn, box.width() - 1, box.height() - 1, px, py, Pattern));
}

// The three radii are one line width apart, so the rings touch: with r0 12 and w 2 they are 14, 12
// and 10. BallRect leaves two line widths beyond r0 for the outermost.
void DrawOwnRing(QPainter& P, const TFit& Fit, TBallPos Pos) {
    const QPointF c = ToDevice(Fit, Pos);
    const int x = Pixel(c.x());
    const int y = Pixel(c.y());
    const int w = LineWidth(Fit);
    const int r0 = RingRadius(Fit);
    const auto ring = [&](int Radius, Qt::GlobalColor Color) {
        P.setPen(QPen(Color, w));
        P.drawEllipse(QRect(x - Radius, y - Radius, 2 * Radius, 2 * Radius));
    };
    P.setBrush(Qt::NoBrush);
    // White between two black rings: seen on every ground.
    ring(r0 + w, Qt::black);
    ring(r0, Qt::white);
    ring(r0 - w, Qt::black);
}

// NoticeRect measures with this font and DrawNotice draws with it, so the text fits its box. QFont
// gives a pixel size of -1 for a font set in points, which would end up at 4 pixels here, so the
// caller's font should carry a pixel size.
QFont NoticeFont(const QFont& Font) {
    QFont font(Font);
    font.setBold(true);
    font.setPixelSize(std::max(1, Font.pixelSize()) + 3);
    return font;
}

void DrawNotice(QPainter& P, const TFit& Fit, const QString& Notice, const QFont& Font) {
    const QRect box = NoticeRect(Fit, Notice, Font);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 190));
    P.drawRect(box);
    P.setFont(NoticeFont(Font));
    P.setPen(Qt::white);
    P.drawText(box, Qt::AlignCenter, Notice);
}

void DrawMeter(QPainter& P, const TFit& Fit, const TAimLine& Aim) {
    const QRect box = MeterRect(Fit, Aim);
    const double share = std::clamp(Aim.Strength / MaxStrength, 0.0, 1.0);
    const bool full = share >= 1.0;
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 160));
    P.drawRect(box);
    // Leaves three rows free at the top, where the mark goes when it is thick.
    const QRect inside = box.adjusted(1, 3, -1, -1);
    const int filled = Pixel(std::round(inside.height() * share));
    const QColor fill = full ? QColor(230, 30, 30) : share > 0.6 ? QColor(240, 200, 40) : QColor(60, 200, 60);
    P.setBrush(fill);
    // Grows from the bottom up. QRect's bottom() is the last row inside, hence the + 1: with 40
    // rows and half strength, the lower 20 are filled.
    P.drawRect(QRect(inside.left(), inside.bottom() + 1 - filled, inside.width(), filled));
    // The mark at full power: across the top, white, thick once reached.
    P.setBrush(Qt::white);
    // Sticks out two pixels on each side; the three pixel margin around MeterRect in AimRect and
    // PaintGame covers that.
    P.drawRect(QRect(box.left() - 2, box.top(), box.width() + 4, full ? 3 : 1));
}

} // namespace

QRect BallRect(const TFit& Fit, TBallPos Pos) {
    // Big enough for the own ring too, so one rectangle serves every ball.
    const QPointF c = ToDevice(Fit, Pos);
    // Half the size of whichever is larger, the outer black ring or the ball's box, each with some
    // room to spare.
    const int r =
        std::max(RingRadius(Fit) + 2 * LineWidth(Fit), DeviceBallBox(Fit, Pos, BallRadius).width() / 2 + 2);
    // The centre pixel with r + 1 pixels on each side makes 2 r + 3; the extra one takes up
    // truncation and soft edges.
    const QRect device(Pixel(c.x()) - r - 1, Pixel(c.y()) - r - 1, 2 * r + 3, 2 * r + 3);
    return ToViewRect(Fit, device);
}

QRect MeterRect(const TFit& Fit, const TAimLine& Aim) {
    const QPointF c = Fit.ToView(Aim.From);
    // Two view pixels inside the course, which also leaves room for the ends of the full power
    // mark.
    const QRect room = Fit.ViewRect().toAlignedRect().adjusted(2, 2, -2, -2);
    const int left = Pixel(c.x()) - MeterGap - MeterWidth;
    const int right = Pixel(c.x()) + MeterGap;
    // On the side away from the line, unless the edge leaves no room there:
    // never over the ball.
    const bool leftFirst = Aim.Vector.X >= 0;
    const auto fits = [&](int X) { return X >= room.left() && X + MeterWidth - 1 <= room.right(); };
    int x = leftFirst ? left : right;
    // Changes sides only if the other side has room. If neither has, the meter stays on its first
    // side and may stick out.
    if (!fits(x) && fits(leftFirst ? right : left))
        x = leftFirst ? right : left;
    QRect box(x, Pixel(c.y()) - MeterHeight / 2, MeterWidth, MeterHeight);
    // std::clamp needs its lower bound not to exceed the upper one, which holds only if the meter
    // is no taller than the room. Otherwise it stays centred on the ball.
    if (room.height() >= box.height())
        box.moveTop(std::clamp(box.top(), room.top(), room.bottom() - box.height() + 1));
    return box;
}

// Covers the line and the meter together, as they appear, move and vanish together. A hidden aim
// gives an empty rectangle, which TTiles::Add ignores.
QRect AimRect(const TFit& Fit, const TAimLine& Aim) {
    if (!Aim.Visible)
        return {};
    const QPointF a = ToDevice(Fit, Aim.From);
    const QPointF b = ToDevice(Fit, {Aim.From.X + Aim.Vector.X, Aim.From.Y + Aim.Vector.Y});
    const int pen = Pixel(AimWidth * DeviceScale(Fit).x()) + 2;
    // The line may run in any direction, so the corners are sorted first; the pen's width is then
    // added on every side.
    const QRect device = QRect(QPoint(Pixel(std::min(a.x(), b.x())), Pixel(std::min(a.y(), b.y()))),
                               QPoint(Pixel(std::max(a.x(), b.x())), Pixel(std::max(a.y(), b.y()))))
                             .adjusted(-pen, -pen, pen, pen);
    return ToViewRect(Fit, device).united(MeterRect(Fit, Aim).adjusted(-3, -1, 3, 1));
}

// Centred near the course's top edge, with 10 pixels left and right of the text and 4 above and
// below. The width follows the text and is not limited to the course.
QRect NoticeRect(const TFit& Fit, const QString& Notice, const QFont& Font) {
    if (Notice.isEmpty())
        return {};
    const QFontMetrics metrics(NoticeFont(Font));
    const int width = metrics.horizontalAdvance(Notice) + 20;
    const QRect course = Fit.ViewRect().toAlignedRect();
    return {course.center().x() - width / 2, course.top() + 6, width, metrics.height() + 8};
}

namespace {

// Compares exactly, without tolerance, so the smallest movement counts. Being holed or being the
// own ball also changes the drawing, but needs the table and is tested in Changed.
bool SameBall(const TMitspieler& A, const TMitspieler& B) {
    return A.Pos.X == B.Pos.X && A.Pos.Y == B.Pos.Y && A.Color == B.Color;
}

// Two hidden aims are equal whatever values they still hold, so stale numbers cause no repaint.
bool SameAim(const TAimLine& A, const TAimLine& B) {
    if (A.Visible != B.Visible)
        return false;
    return !A.Visible || (A.From.X == B.From.X && A.From.Y == B.From.Y && A.Vector.X == B.Vector.X &&
                          A.Vector.Y == B.Vector.Y && A.Strength == B.Strength);
}

} // namespace

namespace {

// Changed rectangles gathered on a grid of tiles and handed on as one
// rectangle per run of changed tiles in a row: a hundred overlapping balls
// give a few dozen rectangles, not hundreds, which Qt would have to merge
// and clip against one by one.
class TTiles {
public:
    static constexpr int Size = 32;
    // Rounds up, so a view 100 pixels wide gets 4 columns, the last one reaching past the edge. At
    // least one tile exists even for an empty view.
    explicit TTiles(QSize View)
        : FColumns(std::max(1, (View.width() + Size - 1) / Size)),
          FRows(std::max(1, (View.height() + Size - 1) / Size)),
          FDirty(std::size_t(FColumns) * std::size_t(FRows), false), FView(QPoint(0, 0), View) {}
    // Marks each tile the rectangle touches: columns 30 to 33 mark tiles 0 and 1. Cutting to the
    // view first keeps the indexes inside FDirty.
    void Add(const QRect& R) {
        const QRect r = R.intersected(FView);
        if (r.isEmpty())
            return;
        for (int y = r.top() / Size; y <= r.bottom() / Size; ++y)
            for (int x = r.left() / Size; x <= r.right() / Size; ++x)
                FDirty[std::size_t(y) * std::size_t(FColumns) + std::size_t(x)] = true;
    }
    QRegion Region() const {
        // Most of the view changed: one rectangle, painted without a clip, is cheaper.
        const auto dirty = std::count(FDirty.begin(), FDirty.end(), true);
        // More than half: of 10 tiles, 6 give one bounding box and 5 still give runs.
        if (dirty * 2 > qsizetype(FDirty.size())) {
            QRect box;
            for (int y = 0; y < FRows; ++y)
                for (int x = 0; x < FColumns; ++x)
                    if (FDirty[std::size_t(y) * std::size_t(FColumns) + std::size_t(x)])
                        box |= QRect(x * Size, y * Size, Size, Size);
            return QRegion(box.intersected(FView));
        }
        QList<QRect> rects;
        for (int y = 0; y < FRows; ++y)
            for (int x = 0; x < FColumns;) {
                if (!FDirty[std::size_t(y) * std::size_t(FColumns) + std::size_t(x)]) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < FColumns && FDirty[std::size_t(y) * std::size_t(FColumns) + std::size_t(x)])
                    ++x;
                // Tiles at the right and bottom may reach past the view, so each run is cut to it.
                rects.push_back(QRect(from * Size, y * Size, (x - from) * Size, Size).intersected(FView));
            }
        QRegion region;
        // setRects takes the list as it is and expects it sorted by row, then column, without
        // overlaps. The loops above deliver just that, so keep their order.
        region.setRects(rects.constData(), int(rects.size()));
        return region;
    }

private:
    int FColumns;
    int FRows;
    // Row by row, tile x, y at y * FColumns + x.
    std::vector<bool> FDirty;
    QRect FView;
};

} // namespace

// Measures both scenes with the later fit and compares neither fit nor course. The result
// therefore holds only while these stay the same; after a resize or a new course the caller has to
// repaint everything.
QRegion Changed(const TScene& Before, const TScene& After, QSize View) {
    // Stands in for a missing table, so its balls count as newly come or gone.
    static const TTisch none;
    const TTisch& was = Before.Table ? *Before.Table : none;
    const TTisch& now = After.Table ? *After.Table : none;
    const TFit& fit = After.Fit;
    TTiles dirty(View);
    const std::size_t n = std::max(was.Players.size(), now.Players.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool before = i < was.Players.size();
        const bool after = i < now.Players.size();
        // The last test notices when the own ball becomes another one: the ring moves although no
        // ball did.
        if (before && after && SameBall(was.Players[i], now.Players[i]) && was.IsHoled(i) == now.IsHoled(i) &&
            (int(i) == was.Own) == (int(i) == now.Own))
            continue;
        // The old place must be repainted to wipe the ball, the new one to show it. A player in
        // just one table gets just one of the two.
        if (before)
            dirty.Add(BallRect(fit, was.Players[i].Pos));
        if (after)
            dirty.Add(BallRect(fit, now.Players[i].Pos));
    }
    if (!SameAim(Before.Aim, After.Aim)) {
        dirty.Add(AimRect(fit, Before.Aim));
        dirty.Add(AimRect(fit, After.Aim));
    }
    if (Before.Notice != After.Notice) {
        // Each notice is measured with its own scene's font, as the two boxes may differ in size.
        dirty.Add(NoticeRect(fit, Before.Notice, Before.Font));
        dirty.Add(NoticeRect(fit, After.Notice, After.Font));
    }
    // Balls partly inside are drawn again there, clipped to it.
    return dirty.Region();
}

// Dirty is in view pixels. The layers go from back to front: wall colour, course, aim line, balls,
// own ball with ring, meter, notice. Nothing here clips P to Dirty, and a ball touching it is
// drawn whole, so the caller sets the clip; without it the translucent meter and notice would
// darken where they are painted over themselves.
void PaintGame(QPainter& P, const TScene& Scene, const QRegion& Dirty, TSpriteCache& Cache) {
    if (!Scene.Course || !Scene.Table)
        return;
    const TFit& fit = Scene.Fit;
    const QRectF courseRect = fit.ViewRect();
    // Forces full alpha, whatever the course's colour holds in its top byte.
    const QRgb wall = QRgb(Scene.Course->WallColor()) | 0xFF000000;
    // The wall colour around the course, the letterbox, in device pixels:
    // the course's edge may fall inside a logical pixel.
    if (!courseRect.toRect().contains(Dirty.boundingRect())) {
        QRegion around;
        for (const QRect& r : Dirty)
            around += QRectF(r.x() * fit.Dpr, r.y() * fit.Dpr, r.width() * fit.Dpr, r.height() * fit.Dpr)
                          .toAlignedRect();
        // Takes the course out, so the wall colour stops exactly at the course's first and last
        // device pixel.
        around -= fit.DeviceRect();
        P.save();
        P.setWorldTransform(QTransform::fromScale(1.0 / fit.Dpr, 1.0 / fit.Dpr));
        for (const QRect& r : around)
            P.fillRect(r, QColor(wall));
        P.restore();
    }
    // Only the course's dirty parts are copied.
    const QPixmap& course = Cache.Course(*Scene.Course, fit);
    const QRect d = fit.DeviceRect();
    for (const QRect& r : Dirty) {
        const QRectF target = QRectF(r).intersected(courseRect);
        if (course.isNull() || target.isEmpty())
            continue;
        // The source rectangle counts in the pixmap's own pixels from the course's corner. At Dpr
        // 2 with the course at device pixel 100, a target at view pixel 60 starts at 120 - 100 =
        // 20. The pixmap already has device size, so nothing is scaled here.
        const QRectF source((target.x() * fit.Dpr - d.x()), (target.y() * fit.Dpr - d.y()),
                            target.width() * fit.Dpr, target.height() * fit.Dpr);
        P.drawPixmap(target, course, source);
    }

    const TTisch& table = *Scene.Table;
    // Balls, rings and the line in device pixels: sharp at every ratio.
    P.save();
    // Replaces the world transform, so one unit is one device pixel, as ToDevice and DeviceBallBox
    // deliver.
    P.setWorldTransform(QTransform::fromScale(1.0 / fit.Dpr, 1.0 / fit.Dpr));
    // Under the balls, so the own ball stays visible on top of its line.
    if (Scene.Aim.Visible) {
        const QPointF a = ToDevice(fit, Scene.Aim.From);
        const QPointF b =
            ToDevice(fit, {Scene.Aim.From.X + Scene.Aim.Vector.X, Scene.Aim.From.Y + Scene.Aim.Vector.Y});
        P.setPen(QPen(Qt::black, std::max(1, Pixel(AimWidth * DeviceScale(fit).x()))));
        P.drawLine(Pixel(a.x()), Pixel(a.y()), Pixel(b.x()), Pixel(b.y()));
    }
    for (std::size_t i = 0; i < table.Players.size(); ++i)
        DrawBall(P, fit, Dirty, Cache, table.Players[i], table.IsHoled(i), BallPattern(i));
    // On top of every other ball, so it shows also when all lie on the tee.
    if (table.Own >= 0 && std::size_t(table.Own) < table.Players.size()) {
        const auto& own = table.Players[std::size_t(table.Own)];
        DrawBall(P, fit, Dirty, Cache, own, table.IsHoled(std::size_t(table.Own)),
                 BallPattern(std::size_t(table.Own)));
        if (Dirty.intersects(BallRect(fit, own.Pos)))
            DrawOwnRing(P, fit, own.Pos);
    }
    // Back to view pixels, in which MeterRect and NoticeRect work.
    P.restore();
    if (Scene.Aim.Visible && Dirty.intersects(MeterRect(fit, Scene.Aim).adjusted(-3, -1, 3, 1)))
        DrawMeter(P, fit, Scene.Aim);
    if (!Scene.Notice.isEmpty() && Dirty.intersects(NoticeRect(fit, Scene.Notice, Scene.Font)))
        DrawNotice(P, fit, Scene.Notice, Scene.Font);
}

// Course and view have the same size here, so the scale is 1, the offset 0, and the course fills
// the whole buffer. That is why a reused buffer needs no clearing.
void RenderGame(QImage& Buffer, const TSpielfeld& Course, const TTisch& Table, const TAimLine& Aim,
                const QString& Notice, const QFont& Font, TSpriteCache& Cache) {
    const QSize size = CourseSize(Course);
    if (size.isEmpty()) {
        Buffer = QImage();
        return;
    }
    if (Buffer.size() != size || Buffer.format() != QImage::Format_RGB32)
        Buffer = QImage(size, QImage::Format_RGB32);
    TScene scene;
    scene.Course = &Course;
    scene.Fit = FitCourse(size, size);
    scene.Table = &Table;
    scene.Aim = Aim;
    scene.Notice = Notice;
    scene.Font = Font;
    QPainter p(&Buffer);
    PaintGame(p, scene, QRegion(Buffer.rect()), Cache);
}

// Players who are holed or lifted come first, ordered by shots and with a place; the others follow
// in table order with place 0. The last field keeps each player's index in Players, since sorting
// loses it.
std::vector<TRank> Ranking(const std::vector<TMitspieler>& Players, const std::vector<bool>& Holed,
                           const std::vector<bool>& Lifted) {
    std::vector<TRank> in;
    std::vector<TRank> out;
    for (std::size_t i = 0; i < Players.size(); ++i) {
        const auto& p = Players[i];
        if (p.Name == Protokoll::FreeName)
            continue;
        // Both lists may be shorter than Players; a missing entry counts as false. Holed wins if
        // both are set.
        const bool holed = i < Holed.size() && Holed[i];
        const bool lifted = !holed && i < Lifted.size() && Lifted[i];
        (holed || lifted ? in : out).push_back({0, p.Name, p.Shots, holed, lifted, int(i)});
    }
    // Stable, so players with equal shots keep their table order.
    std::stable_sort(in.begin(), in.end(), [](const TRank& A, const TRank& B) { return A.Shots < B.Shots; });
    // Equal shots share a place and the next one skips: 3, 4, 4, 6 shots give places 1, 2, 2, 4.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i].Place = i > 0 && in[i].Shots == in[i - 1].Shots ? in[i - 1].Place : int(i) + 1;
    in.insert(in.end(), out.begin(), out.end());
    return in;
}

QImage CoursePicture(const TSpielfeld& Course) {
    QImage picture = CourseImage(Course); // shares the pixels until the holes are painted
    if (!Course.HasHole() || picture.isNull())
        return picture;
    const int w = picture.width();
    const int h = picture.height();
    const auto hole = [&](int X, int Y) { return Course.IsHole(X, Y); };
    // The rim is painted around the hole's edge pixels only: the cost follows
    // the hole's size, not the course's.
    for (int y = 0; y < h; ++y) {
        // The first scanLine call gives the picture its own copy of the pixels, so the course's
        // image stays untouched. The cast relies on 32 bits a pixel.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!hole(x, y))
                continue;
            // A hole pixel with a neighbour outside the hole on one of its four sides. At the
            // picture's border this asks IsHole one pixel beyond it.
            const bool edge = !hole(x - 1, y) || !hole(x + 1, y) || !hole(x, y - 1) || !hole(x, y + 1);
            line[x] = edge ? HoleEdge : HoleDark;
            if (!edge)
                continue;
            for (int dy = -RimWidth; dy <= RimWidth; ++dy)
                for (int dx = -RimWidth; dx <= RimWidth; ++dx) {
                    const int rx = x + dx;
                    const int ry = y + dy;
                    // Keeps the rim round: an offset of 2, 0 gives 4 and stays, 2, 1 gives 5 and
                    // drops out. Hole and wall pixels keep their colour, so the order in which the
                    // edge pixels are visited doesn't matter.
                    if (dx * dx + dy * dy > RimWidth * RimWidth || rx < 0 || ry < 0 || rx >= w || ry >= h ||
                        hole(rx, ry) || Course.IsWallAt(rx, ry))
                        continue;
                    reinterpret_cast<QRgb*>(picture.scanLine(ry))[rx] = HoleRim;
                }
        }
    }
    return picture;
}

// The distance from ball to pointer sets the strength, the direction sets the vector. Were
// PixelsPerStrength 10 and MaxStrength 4, a pointer 30 right and 40 down would be 50 away,
// strength 5 would be cut to 4, and the vector would be 24, 32.
TAim AimAt(TBallPos Ball, double X, double Y, const TAim& Previous) {
    const double dx = X - Ball.X;
    const double dy = Y - Ball.Y;
    const double d = std::hypot(dx, dy);
    // Exactly on the ball there is no direction, so the previous aim stays. Written as a negation
    // so that NaN ends up here too.
    if (!(d > 0.0) || !std::isfinite(d))
        return Previous;
    double strength = d / PixelsPerStrength;
    if (strength > MaxStrength)
        strength = MaxStrength;
    if (strength < MinStrength)
        strength = MinStrength;
    // Worked out again from the limited strength, so the line drawn is as long as the strength
    // says, not as far as the pointer.
    const double length = strength * PixelsPerStrength;
    return {strength, {dx / d * length, dy / d * length}};
}

} // namespace Spielansicht

#include "U_Spielansicht.h"

#include "U_Kursbild.h"
#include "U_Text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Spielansicht {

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

const QImage& TSpriteCache::Keep(QHash<QString, QImage>& Cache, const QString& Key, QImage Image) {
    if (Cache.size() >= MaxEntries)
        Cache.clear();
    return *Cache.insert(Key, std::move(Image));
}

const QImage& TSpriteCache::Text(const QString& Text, QRgb Color, QRgb Background, const QFont& Font) {
    const QString key = QString::number(Color, 16) + ' ' + QString::number(Background, 16) + ' ' +
                        QString::number(Font.pixelSize()) + (Font.bold() ? "b " : " ") + Text;
    if (const auto it = FTexts.constFind(key); it != FTexts.constEnd())
        return *it;
    const QFontMetrics metrics(Font);
    // Room for glyphs that reach past their advance.
    const int width = std::max({1, metrics.horizontalAdvance(Text), metrics.boundingRect(Text).right() + 1});
    QImage image(width, std::max(1, metrics.height()), QImage::Format_RGB32);
    image.fill(Background);
    QPainter p(&image);
    p.setFont(Font);
    p.setPen(QColor(Color));
    p.drawText(0, metrics.ascent(), Text);
    p.end();
    return Keep(FTexts, key, std::move(image));
}

const QImage& TSpriteCache::Ball(QRgb Color, int Width, int Height) {
    const QString key =
        QString::number(Color, 16) + ' ' + QString::number(Width) + ' ' + QString::number(Height);
    if (const auto it = FBalls.constFind(key); it != FBalls.constEnd())
        return *it;
    QImage image(Width + 1, Height + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(Color));
    p.drawEllipse(QRect(0, 0, Width, Height));
    p.end();
    return Keep(FBalls, key, std::move(image));
}

void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TMitspieler>& Players,
                const TAimLine& Aim, const TView& View, const QFont& Font) {
    TSpriteCache cache;
    RenderGame(Buffer, Course, Players, Aim, View, Font, cache);
}

namespace {

constexpr QRgb HoleDark = 0xFF101010;
constexpr QRgb HoleEdge = 0xFF383838;
constexpr QRgb HoleRim = 0xFFE8E8E8;
constexpr int RimWidth = 2;
constexpr int ResultRowHeight = 16;
constexpr int ResultTitleHeight = 24;
constexpr int ResultButtonHeight = 36;

int Luma(QRgb C) {
    return (qRed(C) * 299 + qGreen(C) * 587 + qBlue(C) * 114) / 1000;
}

// The wall colour, unless the player's colour would vanish on it.
QRgb RowBacking(QRgb Color, QRgb Wall) {
    if (std::abs(Luma(Color) - Luma(Wall)) >= 60)
        return Wall;
    return Luma(Color) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

QString Latin1(const std::string& Text) {
    return Protokoll::FromWire(Text);
}

QRect BallBox(TBallPos Pos, int Radius) {
    const int x1 = Pixel(Pos.X - Radius);
    const int y1 = Pixel(Pos.Y - Radius);
    const int x2 = Pixel(Pos.X + Radius);
    const int y2 = Pixel(Pos.Y + Radius);
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

void DrawBall(QPainter& P, const QRect& Bounds, TSpriteCache& Cache, const TMitspieler& Player, bool Holed) {
    const QRgb color = QRgb(Player.Color);
    const QRect box = BallBox(Player.Pos, Holed ? SunkRadius : BallRadius);
    if (!box.intersects(Bounds))
        return;
    // Down in the hole: smaller and in the hole's shadow.
    const QRgb drawn = Holed ? QColor(color).darker(160).rgb() : color;
    P.drawImage(box.left(), box.top(), Cache.Ball(drawn, box.width() - 1, box.height() - 1));
}

void DrawOwnRing(QPainter& P, TBallPos Pos) {
    const int x = Pixel(Pos.X);
    const int y = Pixel(Pos.Y);
    const auto ring = [&](int Radius, Qt::GlobalColor Color) {
        P.setPen(QPen(Color, 1));
        P.drawEllipse(QRect(x - Radius, y - Radius, 2 * Radius, 2 * Radius));
    };
    P.setBrush(Qt::NoBrush);
    // White between two black rings: seen on every ground.
    ring(OwnRingRadius + 1, Qt::black);
    ring(OwnRingRadius, Qt::white);
    ring(OwnRingRadius - 1, Qt::black);
}

// Font is bold for the own row.
void DrawScoreRow(QPainter& P, TSpriteCache& Cache, const TMitspieler& Player, int Top, bool Own, bool Holed,
                  QRgb Wall, const QFont& Font) {
    const QRgb color = QRgb(Player.Color);
    const QRgb backing = RowBacking(color, Wall);
    const QFont& font = Font;
    QString name = Latin1(Player.Name);
    if (Holed)
        name += QStringLiteral("  im Loch");
    const QImage& shots = Cache.Text(QString::number(Player.Shots), color, backing, font);
    const QImage& text = Cache.Text(name, color, backing, font);
    // One backing under marker, strokes and name.
    const int left = 1;
    const int right = std::max(NameX + text.width(), ShotsX + shots.width()) + 2;
    P.fillRect(QRect(left, Top, right - left, std::max(RowHeight, text.height())), QColor(backing));
    P.drawImage(ShotsX, Top, shots);
    P.drawImage(NameX, Top, text);
    if (Own) {
        // A pointer in front of the own row.
        const int mid = Top + text.height() / 2;
        const QPoint tip[] = {{3, mid - 4}, {7, mid}, {3, mid + 4}};
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(color));
        P.drawPolygon(tip, 3);
    }
}

void DrawNotice(QPainter& P, const QRect& Bounds, const QString& Notice, const QFont& Font) {
    QFont font(Font);
    font.setBold(true);
    font.setPixelSize(Font.pixelSize() + 3);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(Notice) + 20;
    const QRect box(Bounds.center().x() - width / 2, 6, width, metrics.height() + 8);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 190));
    P.drawRect(box);
    P.setFont(font);
    P.setPen(Qt::white);
    P.drawText(box, Qt::AlignCenter, Notice);
}

void DrawResult(QPainter& P, const QRect& Bounds, const std::vector<TRank>& Ranks, const QFont& Font) {
    const TResultLayout layout = ResultLayout(Bounds.size(), int(Ranks.size()));
    P.setPen(QPen(Qt::white, 1));
    P.setBrush(QColor(16, 16, 16, 225));
    P.drawRect(layout.Panel.adjusted(0, 0, -1, -1));
    QFont title(Font);
    title.setBold(true);
    title.setPixelSize(Font.pixelSize() + 3);
    P.setFont(title);
    const QRect panel = layout.Panel;
    P.drawText(QRect(panel.left(), panel.top(), panel.width(), ResultTitleHeight), Qt::AlignCenter,
               QStringLiteral("Runde beendet"));
    const int placeX = panel.left() + 10;
    const int nameX = panel.left() + 50;
    const int shotsRight = panel.right() - 10;
    QFont bold(Font);
    bold.setBold(true);
    int y = panel.top() + ResultTitleHeight;
    const auto row = [&](const QString& Place, const QString& Name, const QString& Shots) {
        const int h = ResultRowHeight;
        P.drawText(QRect(placeX, y, nameX - placeX - 4, h), Qt::AlignLeft | Qt::AlignVCenter, Place);
        P.drawText(QRect(nameX, y, shotsRight - nameX - 50, h), Qt::AlignLeft | Qt::AlignVCenter, Name);
        P.drawText(QRect(shotsRight - 50, y, 50, h), Qt::AlignRight | Qt::AlignVCenter, Shots);
        y += h;
    };
    P.setFont(bold);
    row(QStringLiteral("Platz"), QStringLiteral("Name"), QStringLiteral("Schl\u00e4ge"));
    P.setFont(Font);
    const int shown = layout.Rows;
    const bool cut = shown < int(Ranks.size());
    for (int i = 0; i < shown; ++i) {
        if (cut && i == shown - 1) {
            row({}, QStringLiteral("\u2026 und %1 weitere").arg(int(Ranks.size()) - i), {});
            break;
        }
        const TRank& r = Ranks[std::size_t(i)];
        row(r.Place > 0 ? QString::number(r.Place) + '.' : QStringLiteral("\u2013"), Latin1(r.Name),
            QString::number(r.Shots));
    }
}

} // namespace

std::vector<TRank> Ranking(const std::vector<TMitspieler>& Players, const std::vector<bool>& Holed) {
    std::vector<TRank> in;
    std::vector<TRank> out;
    for (std::size_t i = 0; i < Players.size(); ++i) {
        const auto& p = Players[i];
        if (p.Name == Protokoll::FreeName)
            continue;
        const bool holed = i < Holed.size() && Holed[i];
        (holed ? in : out).push_back({0, p.Name, p.Shots, holed});
    }
    std::stable_sort(in.begin(), in.end(), [](const TRank& A, const TRank& B) { return A.Shots < B.Shots; });
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i].Place = i > 0 && in[i].Shots == in[i - 1].Shots ? in[i - 1].Place : int(i) + 1;
    in.insert(in.end(), out.begin(), out.end());
    return in;
}

TResultLayout ResultLayout(QSize Size, int Players) {
    const int width = std::min(260, std::max(0, Size.width() - 16));
    const int room = Size.height() - 8 - ResultTitleHeight - ResultRowHeight - ResultButtonHeight;
    const int rows = std::clamp(room / ResultRowHeight, 0, std::max(0, Players));
    const int height = ResultTitleHeight + ResultRowHeight * (rows + 1) + ResultButtonHeight;
    TResultLayout layout;
    layout.Panel =
        QRect((Size.width() - width) / 2, std::max(0, (Size.height() - height) / 2), width, height);
    layout.Button =
        QRect(layout.Panel.center().x() - 55, layout.Panel.bottom() - ResultButtonHeight + 6, 110, 25);
    layout.Rows = rows;
    return layout;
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
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!hole(x, y))
                continue;
            const bool edge = !hole(x - 1, y) || !hole(x + 1, y) || !hole(x, y - 1) || !hole(x, y + 1);
            line[x] = edge ? HoleEdge : HoleDark;
            if (!edge)
                continue;
            for (int dy = -RimWidth; dy <= RimWidth; ++dy)
                for (int dx = -RimWidth; dx <= RimWidth; ++dx) {
                    const int rx = x + dx;
                    const int ry = y + dy;
                    if (dx * dx + dy * dy > RimWidth * RimWidth || rx < 0 || ry < 0 || rx >= w || ry >= h ||
                        hole(rx, ry) || Course.IsWallAt(rx, ry))
                        continue;
                    reinterpret_cast<QRgb*>(picture.scanLine(ry))[rx] = HoleRim;
                }
        }
    }
    return picture;
}

const QImage& TSpriteCache::Course(const TSpielfeld& Course) {
    if (Course.SharedBitmap() != FCourseSource) {
        FCourse = CoursePicture(Course);
        FCourseSource = Course.SharedBitmap();
    }
    return FCourse;
}

void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TMitspieler>& Players,
                const TAimLine& Aim, const TView& View, const QFont& Font, TSpriteCache& Cache) {
    const QImage& course = Cache.Course(Course);
    if (course.isNull()) {
        Buffer = QImage();
        return;
    }
    if (Buffer.size() != course.size() || Buffer.format() != course.format())
        Buffer = QImage(course.size(), course.format());

    QPainter p(&Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, course);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Under the balls, so the own ball stays visible on top of its line.
    if (Aim.Visible) {
        p.setPen(QPen(Qt::black, AimWidth));
        p.drawLine(Pixel(Aim.From.X), Pixel(Aim.From.Y), Pixel(Aim.From.X + Aim.Vector.X),
                   Pixel(Aim.From.Y + Aim.Vector.Y));
    }

    // Crisp text: every text pixel is the player's colour or its backing.
    QFont font(Font);
    font.setStyleStrategy(QFont::NoAntialias);
    QFont bold(font);
    bold.setBold(true);
    const QRgb wall = QRgb(Course.WallColor());
    const auto holed = [&](std::size_t I) { return I < View.Holed.size() && View.Holed[I]; };
    int row = 0;
    for (std::size_t i = 0; i < Players.size(); ++i) {
        const auto& player = Players[i];
        row += RowHeight;
        // Rows below the course are not laid out at all: with many players most are.
        if (row < Buffer.height())
            DrawScoreRow(p, Cache, player, row, int(i) == View.Own, holed(i), wall,
                         int(i) == View.Own ? bold : font);
        DrawBall(p, Buffer.rect(), Cache, player, holed(i));
    }
    // On top of every other ball, so it shows also when all lie on the tee.
    if (View.Own >= 0 && std::size_t(View.Own) < Players.size()) {
        const auto& own = Players[std::size_t(View.Own)];
        DrawBall(p, Buffer.rect(), Cache, own, holed(std::size_t(View.Own)));
        if (BallBox(own.Pos, OwnRingRadius + 2).intersects(Buffer.rect()))
            DrawOwnRing(p, own.Pos);
    }
    if (View.Result)
        DrawResult(p, Buffer.rect(), Ranking(Players, View.Holed), font);
    else if (!View.Notice.isEmpty())
        DrawNotice(p, Buffer.rect(), View.Notice, font);
}

TAim AimAt(TBallPos Ball, double X, double Y, const TAim& Previous) {
    const double dx = X - Ball.X;
    const double dy = Y - Ball.Y;
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0) || !std::isfinite(d))
        return Previous;
    double strength = d / PixelsPerStrength;
    if (strength > MaxStrength)
        strength = MaxStrength;
    if (strength < MinStrength)
        strength = MinStrength;
    const double length = strength * PixelsPerStrength;
    return {strength, {dx / d * length, dy / d * length}};
}

} // namespace Spielansicht

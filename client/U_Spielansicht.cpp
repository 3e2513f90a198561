#include "U_Spielansicht.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
                        QString::number(Font.pixelSize()) + ' ' + Text;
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
    const QString key = QString::number(Color, 16) + ' ' + QString::number(Width) + ' ' + QString::number(Height);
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

void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TPuttpartie::TPlayer>& Players,
                const TAimLine& Aim, const QFont& Font) {
    TSpriteCache cache;
    RenderGame(Buffer, Course, Players, Aim, Font, cache);
}

void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TPuttpartie::TPlayer>& Players,
                const TAimLine& Aim, const QFont& Font, TSpriteCache& Cache) {
    const QImage& course = Course.GetBitmap();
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

    // Crisp text: every text pixel is the player's colour or the wall colour.
    QFont font(Font);
    font.setStyleStrategy(QFont::NoAntialias);
    const QRgb wall = QRgb(Course.WallColor());
    int row = 0;
    for (const auto& player : Players) {
        row += RowHeight;
        const QRgb color = QRgb(player.Color);
        // Rows below the course are not laid out at all: with many players most are.
        if (row < Buffer.height()) {
            p.drawImage(NameX, row,
                        Cache.Text(QString::fromLatin1(player.Name.data(), qsizetype(player.Name.size())), color,
                                   wall, font));
            p.drawImage(ShotsX, row, Cache.Text(QString::number(player.Shots), color, wall, font));
        }

        const int x1 = Pixel(player.Pos.X - BallRadius);
        const int y1 = Pixel(player.Pos.Y - BallRadius);
        const int x2 = Pixel(player.Pos.X + BallRadius);
        const int y2 = Pixel(player.Pos.Y + BallRadius);
        const QRect box(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        if (!box.intersects(Buffer.rect()))
            continue;
        p.drawImage(x1, y1, Cache.Ball(color, x2 - x1, y2 - y1));
    }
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

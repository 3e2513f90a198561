#include "U_Spielansicht.h"

#include <QFontMetrics>
#include <QPainter>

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

void RenderGame(QImage& Buffer, const TSpielfeld& Course, const std::vector<TPuttpartie::TPlayer>& Players,
                const TAimLine& Aim, const QFont& Font) {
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
    p.setFont(font);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(QRgb(Course.WallColor())));
    // drawText places the baseline; the rows are given by their top edge.
    const int ascent = QFontMetrics(font).ascent();
    const QPen outline(Qt::black, 1);
    int row = 0;
    for (const auto& player : Players) {
        row += RowHeight;
        const QColor color{QRgb(player.Color)};
        p.setPen(color);
        p.drawText(NameX, row + ascent, QString::fromLatin1(player.Name.data(), qsizetype(player.Name.size())));
        p.drawText(ShotsX, row + ascent, QString::number(player.Shots));

        p.setPen(outline);
        p.setBrush(color);
        const int x1 = Pixel(player.Pos.X - BallRadius);
        const int y1 = Pixel(player.Pos.Y - BallRadius);
        const int x2 = Pixel(player.Pos.X + BallRadius);
        const int y2 = Pixel(player.Pos.Y + BallRadius);
        p.drawEllipse(QRect(x1, y1, x2 - x1, y2 - y1));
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

// The game picture, drawn without a network.
#include "U_Spielansicht.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr QRgb Wall = 0xFF808080;
constexpr QRgb Grass = 0xFF206020;

TSpielfeld Course() {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Grass);
    image.setPixel(0, 0, Wall);
    image.setPixel(150, 90, 0xFF000000);
    TSpielfeld course;
    course.LoadImage(image);
    return course;
}

QFont Font() {
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    return font;
}

TPuttpartie::TPlayer Player(const char* Name, TColor Color, double X, double Y) {
    TPuttpartie::TPlayer p;
    p.Name = Name;
    p.Color = Color;
    p.Pos = {X, Y};
    return p;
}

QRgb At(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) | 0xFF000000; }

} // namespace

TEST(RenderGame, BallsInListOrderOverTheAimLine) {
    const TSpielfeld course = Course();
    const std::vector<TPuttpartie::TPlayer> players = {
        Player("", 0xFF0000, 100, 50), Player("", 0x0000FF, 100, 50), Player("", 0xFFFF00, 160.9, 60.9)};
    QImage buffer;
    Spielansicht::RenderGame(buffer, course, players, {true, {100, 50}, {40, 0}}, {}, Font());
    ASSERT_EQ(buffer.size(), QSize(200, 100));

    struct TRow {
        int X, Y;
        QRgb Expected;
        const char* What;
    };
    const TRow rows[] = {
        {100, 50, 0xFF0000FF, "the later ball covers the earlier one"},
        {160, 60, 0xFFFFFF00, "centre, position truncated"},
        {165, 60, 0xFF000000, "outline right"},
        {155, 60, 0xFF000000, "outline left"},
        {160, 55, 0xFF000000, "outline top"},
        {160, 65, 0xFF000000, "outline bottom"},
        {167, 60, Grass, "outside the ball"},
        {155, 55, Grass, "corner of the ball's box"},
        {166, 66, Grass, "corner of the ball's box"},
        {156, 56, Grass, "round, not square"},
        {120, 50, 0xFF000000, "aim line"},
        {120, 52, 0xFF000000, "aim line, 5 pixels wide"},
        {120, 54, Grass, "beside the aim line"},
        {145, 50, Grass, "beyond the aim's end"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(At(buffer, row.X, row.Y), row.Expected) << row.What;

    Spielansicht::RenderGame(buffer, course, players, {false, {100, 50}, {40, 0}}, {}, Font());
    EXPECT_EQ(At(buffer, 120, 50), Grass) << "no aim line while the player may not shoot";
}

TEST(RenderGame, ScoreRowsStartAt13PixelStepsOnTheWallColour) {
    const TSpielfeld course = Course();
    const TColor colors[] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00};
    std::vector<TPuttpartie::TPlayer> players;
    for (const TColor c : colors)
        players.push_back(Player("HH", c, 180, 80));
    QImage buffer;
    Spielansicht::RenderGame(buffer, course, players, {}, {}, Font());

    const QFontMetrics metrics(Font());
    const int glyphTop = metrics.ascent() + metrics.tightBoundingRect("H").top();
    EXPECT_EQ(At(buffer, 30, 12), Grass);
    EXPECT_EQ(At(buffer, 29, 13), Grass);
    EXPECT_EQ(At(buffer, 9, 13), Grass);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const int top = 13 * i;
        // The text's top-left corner: the opaque background starts there.
        EXPECT_EQ(At(buffer, 30, top), Wall);
        EXPECT_EQ(At(buffer, 10, top), Wall);
        int firstInk = -1;
        bool ownColour = false;
        for (int y = top; y < top + 13 && firstInk < 0; ++y)
            for (int x = 30; x < 30 + metrics.horizontalAdvance("HH"); ++x)
                if (At(buffer, x, y) != Wall) {
                    firstInk = y;
                    break;
                }
        for (int y = top; y < top + 13; ++y)
            for (int x = 30; x < 30 + metrics.horizontalAdvance("HH"); ++x)
                ownColour = ownColour || At(buffer, x, y) == (colors[i - 1] | 0xFF000000);
        EXPECT_NEAR(firstInk, top + glyphTop, 1);
        EXPECT_TRUE(ownColour);
    }
}

TEST(RenderGame, PositionsFarOutsideOrNotANumberAreSafe) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TPuttpartie::TPlayer> players = {
        Player("a", 0xFF0000, 1e300, -1e300), Player("b", 0xFF0000, nan, nan), Player("c", 0xFF0000, inf, -inf)};
    QImage buffer;
    Spielansicht::RenderGame(buffer, Course(), players, {true, {nan, 1e300}, {inf, -1e300}}, {}, Font());
    EXPECT_EQ(buffer.size(), QSize(200, 100));

    struct TRow {
        double Value;
        int Expected;
    };
    const TRow rows[] = {{3.7, 3}, {-3.7, -3}, {nan, 0}, {1e300, 1000000}, {-inf, -1000000}};
    for (const auto& row : rows)
        EXPECT_EQ(Spielansicht::Pixel(row.Value), row.Expected) << row.Value;

    TSpielfeld empty;
    Spielansicht::RenderGame(buffer, empty, players, {}, {}, Font());
    EXPECT_TRUE(buffer.isNull());
}

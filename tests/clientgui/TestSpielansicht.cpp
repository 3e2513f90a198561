// The game picture, drawn without a network.
#include "U_Formular.h"
#include "U_Kursbild.h"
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
    LoadImage(course, image);
    return course;
}

QFont Font() {
    return Protokoll::FormFont();
}

TMitspieler Player(const char* Name, TColor Color, double X, double Y) {
    TMitspieler p;
    p.Name = Name;
    p.Color = Color;
    p.Pos = {X, Y};
    return p;
}

QRgb At(const QImage& Image, int X, int Y) {
    return Image.pixel(X, Y) | 0xFF000000;
}

} // namespace

TEST(RenderGame, BallsInListOrderOverTheAimLine) {
    const TSpielfeld course = Course();
    const std::vector<TMitspieler> players = {Player("", 0xFF0000, 100, 50), Player("", 0x0000FF, 100, 50),
                                              Player("", 0xFFFF00, 160.9, 60.9)};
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

// Rows 13 pixels apart, each on one backing under strokes and name: the wall
// colour, or black or white where the player's colour would vanish on it.
TEST(RenderGame, ScoreRowsStartAt13PixelStepsOnOneBacking) {
    const TSpielfeld course = Course(); // wall 0x808080
    struct TRow {
        TColor Color;
        QRgb Backing;
    };
    const TRow rows[] = {
        {0x0000FF, Wall},       // dark enough against grey
        {0xFFFF00, Wall},       // light enough
        {0xFF0000, 0xFFFFFFFF}, // too close to grey: white
        {0x00FF00, 0xFF000000}, // too close, light: black
    };
    std::vector<TMitspieler> players;
    for (const auto& row : rows) {
        players.push_back(Player("HH", row.Color, 180, 80));
        players.back().Shots = 7;
    }
    QImage buffer;
    Spielansicht::RenderGame(buffer, course, players, {}, {}, Font());

    const QFontMetrics metrics(Font());
    const int glyphTop = metrics.ascent() + metrics.tightBoundingRect("H").top();
    EXPECT_EQ(At(buffer, 30, 12), Grass);
    EXPECT_EQ(At(buffer, 0, 13), Grass);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QRgb backing = rows[i - 1].Backing;
        const QRgb ink = rows[i - 1].Color | 0xFF000000;
        const int top = 13 * i;
        // One backing from the strokes' left through the gap to the name.
        for (const int x : {1, 10, 20, 29, 30})
            EXPECT_EQ(At(buffer, x, top), backing) << x;
        int firstInk = -1;
        bool ownColour = false;
        bool strokesInk = false;
        for (int y = top; y < top + 13; ++y) {
            for (int x = 30; x < 30 + metrics.horizontalAdvance("HH"); ++x) {
                if (At(buffer, x, y) != backing && firstInk < 0)
                    firstInk = y;
                ownColour = ownColour || At(buffer, x, y) == ink;
            }
            for (int x = 10; x < 10 + metrics.horizontalAdvance("7"); ++x)
                strokesInk = strokesInk || At(buffer, x, y) == ink;
        }
        EXPECT_NEAR(firstInk, top + glyphTop, 1);
        EXPECT_TRUE(ownColour);
        EXPECT_TRUE(strokesInk);
    }
}

namespace {

// Course() with a magenta disc of radius 8 around (60, 50).
TSpielfeld HoleCourse(int Width = 200, int Height = 100) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Grass);
    image.setPixel(0, 0, Wall);
    image.setPixel(150, 90, 0xFF000000);
    for (int y = 40; y <= 60; ++y)
        for (int x = 50; x <= 70; ++x)
            if ((x - 60) * (x - 60) + (y - 50) * (y - 50) <= 64)
                image.setPixel(x, y, qRgb(255, 0, 255));
    TSpielfeld course;
    LoadImage(course, image);
    return course;
}

} // namespace

// Hole pixels are drawn dark with a light rim, never magenta; a holed ball
// lies smaller and darker in the hole, and its row says it is in.
TEST(RenderGame, HoleAndSunkBall) {
    const TSpielfeld course = HoleCourse();
    ASSERT_TRUE(course.HasHole());
    std::vector<TMitspieler> players = {Player("Anna", 0xFF0000, 60, 50), Player("Bert", 0x0000FF, 120, 50)};
    QImage buffer;
    Spielansicht::TView view;
    view.Holed = {true, false};
    Spielansicht::RenderGame(buffer, course, players, {}, view, Font());
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            ASSERT_NE(At(buffer, x, y), 0xFFFF00FFu) << x << "," << y;
    struct TRow {
        int X, Y;
        QRgb Expected;
        const char* What;
    };
    const QRgb sunk = QColor(0xFF0000).darker(160).rgb() | 0xFF000000;
    const TRow rows[] = {
        {60, 50, sunk, "the sunk ball's centre, darker"},
        {64, 50, 0xFF101010, "inside the ball's radius but outside the sunk ball: hole"},
        {60, 42, 0xFF383838, "the hole's edge"},
        {69, 50, 0xFFE8E8E8, "the rim just outside the hole"},
        {72, 50, Grass, "beyond the rim"},
        {120, 50, 0xFF0000FF, "a ball on the course as ever"},
        {124, 50, 0xFF0000FF, "full size"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(At(buffer, row.X, row.Y), row.Expected) << row.What;

    // "im Loch" makes the holed row wider than the same row out on the course.
    const auto rowEnd = [&](const QImage& B, int Top) {
        int end = 0;
        for (int x = 0; x < B.width(); ++x)
            if (At(B, x, Top) != Grass && At(B, x, Top) != 0xFFE8E8E8 && At(B, x, Top) != 0xFF101010)
                end = x;
        return end;
    };
    QImage out;
    Spielansicht::RenderGame(out, course, players, {}, {}, Font());
    EXPECT_GT(rowEnd(buffer, 13), rowEnd(out, 13) + 20);
    EXPECT_EQ(rowEnd(buffer, 26), rowEnd(out, 26));

    // Magenta as the wall colour: no hole, magenta stays.
    QImage magentaWall(50, 50, QImage::Format_RGB32);
    magentaWall.fill(0xFFFF00FF);
    TSpielfeld walls;
    LoadImage(walls, magentaWall);
    Spielansicht::RenderGame(buffer, walls, {}, {}, {}, Font());
    EXPECT_EQ(At(buffer, 25, 25), 0xFFFF00FFu);
}

TEST(Ranking, BestFirstTiesShareAPlaceThoseStillOutLast) {
    std::vector<TMitspieler> players;
    const struct {
        const char* Name;
        int Shots;
        bool Holed;
    } rows[] = {{"Cem", 4, true}, {"Anna", 2, true}, {"---", 0, false},  {"Dora", 9, false},
                {"Ben", 4, true}, {"Eva", 5, true},  {"Fritz", 1, false}};
    std::vector<bool> holed;
    for (const auto& r : rows) {
        players.push_back(Player(r.Name, 0, 0, 0));
        players.back().Shots = r.Shots;
        holed.push_back(r.Holed);
    }
    const auto ranks = Spielansicht::Ranking(players, holed);
    std::vector<std::string> got;
    for (const auto& r : ranks)
        got.push_back(std::to_string(r.Place) + " " + r.Name + " " + std::to_string(r.Shots));
    EXPECT_EQ(got, (std::vector<std::string>{"1 Anna 2", "2 Cem 4", "2 Ben 4", "4 Eva 5", "0 Dora 9",
                                             "0 Fritz 1"}));
}

// The result table lies over the course with room for its button; with
// more players than fit, the rows end in a count of those left out.
TEST(RenderGame, ResultTableOverTheCourse) {
    const TSpielfeld course = HoleCourse(400, 300);
    std::vector<TMitspieler> players = {Player("Anna", 0xFF0000, 60, 50), Player("Bert", 0x0000FF, 59, 51)};
    players[0].Shots = 3;
    players[1].Shots = 2;
    Spielansicht::TView view;
    view.Holed = {true, true};
    view.Notice = "Eingelocht mit 3 Schl\u00e4gen!";
    QImage plain;
    Spielansicht::RenderGame(plain, course, players, {}, view, Font());
    view.Result = true;
    QImage buffer;
    Spielansicht::RenderGame(buffer, course, players, {}, view, Font());
    const Spielansicht::TResultLayout layout = Spielansicht::ResultLayout(buffer.size(), 2);
    EXPECT_EQ(layout.Rows, 2);
    EXPECT_TRUE(buffer.rect().contains(layout.Panel));
    EXPECT_TRUE(layout.Panel.contains(layout.Button));
    // Dark panel with a white frame; its text rows differ from the plain picture.
    EXPECT_EQ(At(buffer, layout.Panel.left(), layout.Panel.center().y()), 0xFFFFFFFFu);
    const QRgb inside = At(buffer, layout.Panel.right() - 3, layout.Panel.top() + 3);
    EXPECT_LT(qRed(inside) + qGreen(inside) + qBlue(inside), 120);
    int text = 0;
    for (int y = layout.Panel.top(); y < layout.Button.top(); ++y)
        for (int x = layout.Panel.left() + 2; x < layout.Panel.right() - 1; ++x)
            text += At(buffer, x, y) == 0xFFFFFFFFu;
    EXPECT_GT(text, 100) << "title, header and two rows in white";
    // The notice gives way to the table; without the table it is drawn.
    int noticeDiffers = 0;
    for (int x = 150; x < 250; ++x)
        noticeDiffers += At(plain, x, 15) != At(buffer, x, 15);
    EXPECT_GT(noticeDiffers, 10);

    const Spielansicht::TResultLayout small = Spielansicht::ResultLayout({200, 150}, 50);
    EXPECT_GE(small.Rows, 2);
    EXPECT_LT(small.Rows, 50);
    EXPECT_LE(small.Panel.bottom(), 149);
    EXPECT_GE(small.Panel.top(), 0);
}

TEST(RenderGame, PositionsFarOutsideOrNotANumberAreSafe) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TMitspieler> players = {Player("a", 0xFF0000, 1e300, -1e300),
                                              Player("b", 0xFF0000, nan, nan),
                                              Player("c", 0xFF0000, inf, -inf)};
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

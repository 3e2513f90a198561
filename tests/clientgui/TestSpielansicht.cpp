// The game picture, drawn without a network.
#include "U_Formular.h"
#include "U_Kursbild.h"
#include "U_Spielansicht.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <limits>

namespace {

// Both colours carry full alpha, as At returns it, so they compare directly with the pixels read.
constexpr QRgb Wall = 0xFF808080;
constexpr QRgb Grass = 0xFF206020;

// The corner pixel is the only grey one, and it is enough to set the wall colour: the bands around
// a scaled course are expected in it.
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

// Sets the alpha to full, so that a pixel can be compared with the constants above. X and Y are
// the image's own pixels whatever its device ratio: at a ratio of 2 the logical point (100, 50) is
// read at (200, 100).
QRgb At(const QImage& Image, int X, int Y) {
    return Image.pixel(X, Y) | 0xFF000000;
}

// Holed may stay empty although there are players; the balls then count as lying on the course. An
// Own of -1 means that no ball is the own one.
TTisch Table(std::vector<TMitspieler> Players, std::vector<bool> Holed = {}, int Own = -1) {
    TTisch t;
    t.Players = std::move(Players);
    t.Holed = std::move(Holed);
    t.Own = Own;
    return t;
}

// The sprite cache is new for each call, so no picture depends on one drawn before. The buffer
// starts out null and RenderGame gives it the course's size; with an empty course it stays null.
QImage Render(const TSpielfeld& Course, const TTisch& T, const Spielansicht::TAimLine& Aim = {},
              const QString& Notice = {}) {
    QImage buffer;
    Spielansicht::TSpriteCache cache;
    Spielansicht::RenderGame(buffer, Course, T, Aim, Notice, Font(), cache);
    return buffer;
}

// The scene keeps pointers to both the course and the table, so both must outlive it. A temporary
// table lasts until the end of the statement: that is enough when the scene is passed straight
// into a call, but not when it is kept in a variable.
Spielansicht::TScene Scene(const TSpielfeld& Course, const TTisch& T, QSize View, qreal Dpr = 1.0,
                           const Spielansicht::TAimLine& Aim = {}, const QString& Notice = {}) {
    Spielansicht::TScene s;
    s.Course = &Course;
    s.Fit = Spielansicht::FitCourse(Spielansicht::CourseSize(Course), View, Dpr);
    s.Table = &T;
    s.Aim = Aim;
    s.Notice = Notice;
    s.Font = Font();
    return s;
}
// The scene points at its course: a temporary one would be gone before the scene is drawn.
Spielansicht::TScene Scene(TSpielfeld&& Course, const TTisch& T, QSize View, qreal Dpr = 1.0,
                           const Spielansicht::TAimLine& Aim = {}, const QString& Notice = {}) = delete;

// The view as a widget of logical size View at Dpr shows it, painted where Dirty says onto Into.
void PaintInto(QImage& Into, const Spielansicht::TScene& S, const QRegion& Dirty,
               Spielansicht::TSpriteCache& Cache) {
    QPainter p(&Into);
    // Pixels outside Dirty keep what Into held before. A region that is too small therefore leaves
    // parts of the old picture standing, which is what the repaint test looks for.
    p.setClipRegion(Dirty);
    Spielansicht::PaintGame(p, S, Dirty, Cache);
}

// The image has View times Dpr pixels, for example 495 x 375 for 330 x 250 at 1.5. Since it also
// carries the ratio, the painter and the clip region still work in logical coordinates.
QImage View(const Spielansicht::TScene& S, QSize View, qreal Dpr = 1.0) {
    QImage image(View * Dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(Dpr);
    // A spot the painting leaves out stays magenta and so differs from the colours the tests
    // expect.
    image.fill(Qt::magenta);
    Spielansicht::TSpriteCache cache;
    PaintInto(image, S, QRegion(QRect(QPoint(), View)), cache);
    return image;
}

} // namespace

TEST(RenderGame, BallsInListOrderOverTheAimLine) {
    const TSpielfeld course = Course();
    // The first two balls share a spot, so the pixel there tells which was drawn last. The third
    // lies clear of both and of the aim line, for the checks of its shape.
    const TTisch table =
        Table({Player("", 0xFF0000, 100, 50), Player("", 0x0000FF, 100, 50), Player("", 0xFFFF00, 160, 60)});
    // The line runs from (100, 50) along (40, 0) and so ends at x = 140: 120 is on it and 145
    // beyond it.
    const QImage buffer = Render(course, table, {true, {100, 50}, {40, 0}, 4.0});
    ASSERT_EQ(buffer.size(), QSize(200, 100));

    struct TRow {
        int X, Y;
        QRgb Expected;
        const char* What;
    };
    // The outline lies 5 pixels from the centre. (156, 56) is inside the ball's box but about 5.7
    // away from the centre, so it must show grass. The aim line covers two pixels on either side
    // of y = 50: 52 is still black, 54 is not.
    const TRow rows[] = {
        {100, 50, 0xFF0000FF, "the later ball covers the earlier one"},
        {160, 60, 0xFFFFFF00, "centre"},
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

    EXPECT_EQ(At(Render(course, table, {false, {100, 50}, {40, 0}, 4.0}), 120, 50), Grass)
        << "no aim line while the player may not shoot";
}

namespace {

// Course() with a magenta disc of radius 8 around (60, 50).
TSpielfeld HoleCourse(int Width = 200, int Height = 100) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Grass);
    image.setPixel(0, 0, Wall);
    image.setPixel(150, 90, 0xFF000000);
    // The disc includes its edge: (68, 50) is exactly 8 from the centre and belongs to the hole,
    // (69, 50) no longer does. The tests for the edge and the rim rely on this.
    for (int y = 40; y <= 60; ++y)
        for (int x = 50; x <= 70; ++x)
            if ((x - 60) * (x - 60) + (y - 50) * (y - 50) <= 64)
                image.setPixel(x, y, qRgb(255, 0, 255));
    TSpielfeld course;
    LoadImage(course, image);
    return course;
}

} // namespace

// A ball between two pixels is drawn between them, not at the truncated one:
// the picture's weight moves with the position by quarter pixels.
TEST(RenderGame, SubPixelPositionsMoveTheBallBetweenPixels) {
    const TSpielfeld course = Course();
    // Gives the mean column of the ball's picture, each pixel weighted by how far its red and
    // green are from the grass; pure grass weighs nothing. The window reaches 10 pixels to each
    // side so that the outline is not cut off. Its start is truncated, so 100.0 and 100.75 both
    // use columns 90 to 110.
    const auto centre = [&](double X) {
        const QImage b = Render(course, Table({Player("", 0xFFFF00, X, 50)}));
        double weight = 0.0, sum = 0.0;
        for (int y = 40; y <= 60; ++y)
            for (int x = X - 10; x <= X + 10; ++x) {
                const QRgb c = At(b, x, y);
                const double w = std::abs(qRed(c) - qRed(Grass)) + std::abs(qGreen(c) - qGreen(Grass));
                weight += w;
                sum += w * x;
            }
        return sum / weight;
    };
    const double at100 = centre(100.0);
    EXPECT_NEAR(centre(101.0) - at100, 1.0, 1e-9) << "whole pixels: the same sprite one further";
    double before = at100;
    for (const double x : {100.25, 100.5, 100.75}) {
        const double c = centre(x);
        // The tolerance must stay below a quarter pixel: a ball drawn at the truncated pixel would
        // be off by 0.25 at 100.25 and has to fail.
        EXPECT_NEAR(c - at100, x - 100.0, 0.15) << x;
        EXPECT_GT(c, before) << x;
        before = c;
    }
}

// Hole pixels are drawn dark with a light rim, never magenta; a holed ball
// lies smaller and darker in the hole.
TEST(RenderGame, HoleAndSunkBall) {
    // Without a recognised hole the checks below would say nothing about how one is drawn.
    const TSpielfeld course = HoleCourse();
    ASSERT_TRUE(course.HasHole());
    const QImage buffer = Render(
        course, Table({Player("Anna", 0xFF0000, 60, 50), Player("Bert", 0x0000FF, 120, 50)}, {true, false}));
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            ASSERT_NE(At(buffer, x, y), 0xFFFF00FFu) << x << "," << y;
    struct TRow {
        int X, Y;
        QRgb Expected;
        const char* What;
    };
    // darker(160) divides the brightness by 1.6, which takes the red from 255 to about 159.
    const QRgb sunk = QColor(0xFF0000).darker(160).rgb() | 0xFF000000;
    // The hole has radius 8 around (60, 50). (64, 50) is 4 from the centre: a full-size ball
    // covers that distance, as the last row shows for the blue one, but the sunk ball does not
    // reach it. (60, 42) is the last hole pixel upwards, and (69, 50) the first one outside.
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

    // Magenta as the wall colour: no hole, magenta stays.
    QImage magentaWall(50, 50, QImage::Format_RGB32);
    // Here the corner is magenta too, so the colour means wall, and nothing may be redrawn as a
    // hole.
    magentaWall.fill(0xFFFF00FF);
    TSpielfeld walls;
    LoadImage(walls, magentaWall);
    EXPECT_EQ(At(Render(walls, {}), 25, 25), 0xFFFF00FFu);
}

// Rule: colours repeat every ten slots, so each further ten carries its own
// mark: no two of the 100 slots' balls look alike.
TEST(RenderGame, EveryOneOfAHundredBallsLooksDifferent) {
    // The pattern is the tens of the index: 25 gives 2 and 99 gives 9. Index 100, one past the
    // last slot, is back at 0.
    const std::vector<std::pair<std::size_t, int>> patterns{{0, 0},  {9, 0},  {10, 1},
                                                            {25, 2}, {99, 9}, {100, 0}};
    for (const auto& [index, pattern] : patterns)
        EXPECT_EQ(Spielansicht::BallPattern(index), pattern) << index;
    const TSpielfeld course = Course();
    std::set<QByteArray> looks;
    // A ball's look depends on its index in the list, so the ball for slot i needs i entries
    // before it. These are free slots placed outside the picture, and the copied square of 15
    // pixels around (20, 20) shows just the one ball.
    for (std::size_t i = 0; i < Protokoll::MaxPlayers; ++i) {
        TMitspieler free;
        free.Name = Protokoll::FreeName;
        free.Pos = {-50, -50};
        std::vector<TMitspieler> players(i + 1, free);
        players[i].Name = "p";
        players[i].Color = Protokoll::Colors[i % Protokoll::Colors.size()].Value;
        players[i].Pos = {20, 20};
        const QImage picture = Render(course, Table(players)).copy(13, 13, 15, 15);
        // Equal pictures fall together in the set, so its size is the number of different looks.
        looks.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    EXPECT_EQ(looks.size(), std::size_t(Protokoll::MaxPlayers));
    // With PUTT_SHOTS set: all hundred side by side, to look at.
    if (const QByteArray dir = qgetenv("PUTT_SHOTS"); !dir.isEmpty()) {
        std::vector<TMitspieler> all;
        // Ten balls to a row, one row for each pattern. The last lies at (168, 91), still inside
        // the 200 x 100 course.
        for (std::size_t i = 0; i < Protokoll::MaxPlayers; ++i)
            all.push_back(Player("p", Protokoll::Colors[i % 10].Value, 15 + 17.0 * double(i % 10),
                                 10 + 9.0 * double(i / 10)));
        Render(course, Table(all)).scaled(800, 400).save(QString::fromLocal8Bit(dir) + "/balls.png");
    }
}

TEST(Ranking, BestFirstTiesShareAPlaceThoseStillOutLast) {
    std::vector<TMitspieler> players;
    // "---" marks a free slot. It gets no rank but still counts in the index, so Dora after it
    // keeps #3.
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
        got.push_back(std::to_string(r.Place) + " " + r.Name + " " + std::to_string(r.Shots) + " #" +
                      std::to_string(r.Index));
    // Two players share place 2, so the next is 4, not 3. Equal strokes keep the list's order: Cem
    // before Ben. Those still out have place 0, and there Fritz's single stroke does not bring him
    // ahead of Dora's 9.
    EXPECT_EQ(got, (std::vector<std::string>{"1 Anna 2 #1", "2 Cem 4 #0", "2 Ben 4 #4", "4 Eva 5 #5",
                                             "0 Dora 9 #3", "0 Fritz 1 #6"}));
}

// Lifted players are placed by the strokes written for them, among those who holed out.
TEST(Ranking, LiftedPlayersArePlacedByTheirStrokes) {
    std::vector<TMitspieler> players;
    for (const auto& [name, shots] : {std::pair{"Anna", 3}, {"Ben", 11}, {"Cem", 5}, {"Dora", 0}}) {
        players.push_back(Player(name, 0, 0, 0));
        players.back().Shots = shots;
    }
    // The first list says who holed out, the second who was lifted. Cem with 5 and Ben with 11
    // line up behind Anna's 3. Dora is in neither list, so her 0 strokes earn her no place.
    const auto ranks =
        Spielansicht::Ranking(players, {true, false, false, false}, {false, true, true, false});
    std::vector<std::string> got;
    for (const auto& r : ranks)
        got.push_back(std::to_string(r.Place) + " " + r.Name + (r.Lifted ? " lifted" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"1 Anna", "2 Cem lifted", "3 Ben lifted", "0 Dora"}));
}

// The course fills the view with its aspect kept and centred; a point in the
// view maps back to the course pixel under it, at every size and ratio.
TEST(FitCourse, ScalesCentresAndMapsBack) {
    struct TRow {
        QSize Course, View;
        qreal Dpr;
        double Scale;
        QPointF Offset;
    };
    // The scale is the smaller of the two ratios, so that the whole course fits. For 1000 x 750
    // these are 1000/600 = 1.667 and 750/400 = 1.875; at 1.667 the course is 666.7 high, and half
    // of the remaining 83.3 is the offset of 41.67.
    const TRow rows[] = {
        {{600, 400}, {600, 400}, 1, 1.0, {0, 0}},           // the default: 1:1 from the top-left corner
        {{600, 400}, {600, 400}, 2, 1.0, {0, 0}},           // HiDPI: still 1:1 in logical pixels
        {{600, 400}, {1000, 750}, 1, 5.0 / 3, {0, 41.666}}, // wider: bands above and below
        {{600, 400}, {300, 200}, 1, 0.5, {0, 0}},
        {{600, 400}, {320, 240}, 1.5, 320.0 / 600, {0, (240 - 400 * 320.0 / 600) / 2}},
        {{2500, 1600}, {1704, 1032}, 1, 1032.0 / 1600, {(1704 - 2500 * 1032.0 / 1600) / 2, 0}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.View.width()) + "x" + std::to_string(row.View.height()) + " @" +
                     std::to_string(row.Dpr));
        const Spielansicht::TFit fit = Spielansicht::FitCourse(row.Course, row.View, row.Dpr);
        EXPECT_NEAR(fit.Scale, row.Scale, 1e-9);
        EXPECT_NEAR(fit.Offset.x(), row.Offset.x(), 1e-2);
        EXPECT_NEAR(fit.Offset.y(), row.Offset.y(), 1e-2);
        const QRectF r = fit.ViewRect();
        EXPECT_GE(r.left(), -0.5);
        EXPECT_LE(r.right(), row.View.width() + 0.5);
        EXPECT_LE(r.bottom(), row.View.height() + 0.5);
        // A pointer on the middle of a course pixel's drawn square gives that pixel.
        for (const TBallPos p : {TBallPos{0, 0}, TBallPos{150, 100}, TBallPos{row.Course.width() - 1.0, 7}}) {
            // The middle of the pixel is used because ToCourse gives whole course pixels: a point
            // on the pixel's border could fall to its neighbour through rounding.
            const QPointF mid = fit.ToView({p.X + 0.5, p.Y + 0.5});
            const TBallPos back = fit.ToCourse(mid);
            EXPECT_EQ(back.X, p.X);
            EXPECT_EQ(back.Y, p.Y);
        }
    }
    // Degenerate sizes map to the corner, never divide by zero.
    const Spielansicht::TFit none = Spielansicht::FitCourse({600, 400}, {0, 0});
    EXPECT_EQ(none.ToCourse({10, 10}).X, 0.0);
}

// Scaled, the whole course shows with its corners, the bands in the wall
// colour; at a device ratio of 2 the ball is drawn at twice the pixels.
TEST(PaintGame, WholeCourseAtEverySizeAndRatio) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Grass);
    // This pixel sets the colour of the bands, so the top left corner gets no white square and is
    // not among the corners checked.
    image.setPixel(0, 0, Wall);
    image.setPixel(150, 90, 0xFF000000);
    // White corners, 4 pixels square so that they stay white when shrunk.
    for (const QPoint c : {QPoint(196, 0), QPoint(0, 96), QPoint(196, 96)})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(c + QPoint(x, y), 0xFFFFFFFF);
    TSpielfeld course;
    LoadImage(course, image);
    const TTisch table = Table({Player("a", 0x0000FF, 100, 50)});
    struct TRow {
        QSize View;
        qreal Dpr;
    };
    // The course is 2:1. In 400 x 300 it is drawn 400 x 200 with bands of 50 above and below; 100
    // x 50 halves it; the last view gives a scale of 1.65, which with the ratio of 1.5 does not
    // fall on whole device pixels.
    for (const TRow row :
         {TRow{{400, 300}, 1}, TRow{{100, 50}, 1}, TRow{{200, 100}, 2}, TRow{{330, 250}, 1.5}}) {
        SCOPED_TRACE(std::to_string(row.View.width()) + "@" + std::to_string(row.Dpr));
        const auto s = Scene(course, table, row.View, row.Dpr);
        const QImage v = View(s, row.View, row.Dpr);
        // In device pixels, as At needs them. right() and bottom() of a QRect are the last pixels
        // inside it, so they can be read without subtracting 1.
        const QRect d = s.Fit.DeviceRect();
        EXPECT_EQ(At(v, d.right(), d.top()), 0xFFFFFFFFu) << "top right corner";
        EXPECT_EQ(At(v, d.left(), d.bottom()), 0xFFFFFFFFu) << "bottom left corner";
        EXPECT_EQ(At(v, d.right(), d.bottom()), 0xFFFFFFFFu) << "bottom right corner";
        if (d.top() > 0) {
            EXPECT_EQ(At(v, v.width() / 2, d.top() - 1), Wall) << "the band above";
        }
        if (d.left() > 0) {
            EXPECT_EQ(At(v, d.left() - 1, v.height() / 2), Wall) << "the band left";
        }
        // ToView gives logical coordinates, and the factor turns them into pixels of the image: in
        // 400 x 300 the ball is at (200, 150), and in 200 x 100 at a ratio of 2 at (200, 100).
        const QPointF ball = s.Fit.ToView({100, 50}) * row.Dpr;
        EXPECT_EQ(At(v, int(ball.x()), int(ball.y())), 0xFF0000FFu);
        // The ball's outline lies its radius away in device pixels: drawn there, not enlarged
        // (between two pixels it is shared by both).
        const double r = Spielansicht::BallRadius * d.width() / 200.0;
        EXPECT_LT(qGray(At(v, int(ball.x() + r), int(ball.y()))), 100);
    }
}

// A frame painted only where Changed says gives the same picture as the
// whole frame painted afresh.
TEST(PaintGame, RepaintingWhatChangedGivesTheWholePicture) {
    const TSpielfeld course = HoleCourse(300, 200);
    // a and b overlap, so repainting one has to draw the other again as well, and in the right
    // order. c lies apart from them, so that its changes can be seen alone.
    const TTisch start = Table(
        {Player("a", 0xFF0000, 100, 50), Player("b", 0x0000FF, 104, 52), Player("c", 0xFFFF00, 250, 150)}, {},
        0);
    const Spielansicht::TAimLine aim{true, {100, 50}, {60, -20}, 6.3};
    struct TRow {
        const char* What;
        std::function<void(TTisch&, Spielansicht::TAimLine&, QString&)> Change;
    };
    const TRow rows[] = {
        {"a ball rolls a pixel", [](TTisch& T, auto&, QString&) { T.Players[2].Pos.X += 1; }},
        {"the own ball rolls under another",
         [](TTisch& T, auto&, QString&) {
             T.Players[0].Pos = {103, 51};
         }},
        {"a ball drops into the hole",
         [](TTisch& T, auto&, QString&) {
             // This is the centre of HoleCourse's hole.
             T.Players[2].Pos = {60, 50};
             T.Holed = {false, false, true};
         }},
        {"the aim swings",
         [](TTisch&, Spielansicht::TAimLine& A, QString&) {
             A.Vector = {-80, 70};
         }},
        {"the aim goes", [](TTisch&, Spielansicht::TAimLine& A, QString&) { A.Visible = false; }},
        {"a notice comes", [](TTisch&, auto&, QString& N) { N = "Eingelocht mit 3 Schl\u00e4gen!"; }},
        {"a player leaves", [](TTisch& T, auto&, QString&) { T.Players.pop_back(); }},
        {"another ball is the own", [](TTisch& T, auto&, QString&) { T.Own = 2; }},
    };
    // The first view shows the course 1:1. The second scales it by 520/300 = 1.733 and adds bands,
    // so the edges of what changed fall between pixels and the region has to be rounded outwards
    // far enough.
    for (const QSize view : {QSize(300, 200), QSize(520, 410)}) {
        for (const TRow& row : rows) {
            SCOPED_TRACE(std::string(row.What) + " in " + std::to_string(view.width()));
            // Each row starts from its own copy, so the changes do not add up. The copy must live
            // as long as the scene made from it below.
            TTisch after = start;
            Spielansicht::TAimLine aimAfter = aim;
            QString notice;
            row.Change(after, aimAfter, notice);
            const auto before = Scene(course, start, view, 1, aim);
            const auto now = Scene(course, after, view, 1, aimAfter, notice);
            // The old picture in full; only the dirty region is then painted over it with the new
            // scene. Where Changed has missed something, the old pixel remains and is counted
            // below.
            QImage painted = View(before, view);
            const QRegion dirty = Spielansicht::Changed(before, now, view);
            EXPECT_FALSE(dirty.isEmpty());
            // Without this, a Changed that simply returned the whole view would pass.
            EXPECT_LT(dirty.boundingRect().width() * dirty.boundingRect().height(),
                      view.width() * view.height())
                << "less than the whole view";
            Spielansicht::TSpriteCache cache;
            PaintInto(painted, now, dirty, cache);
            const QImage whole = View(now, view);
            int differ = 0;
            for (int y = 0; y < view.height(); ++y)
                for (int x = 0; x < view.width(); ++x)
                    differ += painted.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differ, 0);
        }
    }
    const auto same = Scene(course, start, {300, 200}, 1, aim);
    EXPECT_TRUE(Spielansicht::Changed(same, same, {300, 200}).isEmpty()) << "a still frame repaints nothing";
}

// The power meter beside the ball: filled to the shot's share of the
// strongest, on the side away from the line, marked at full power.
TEST(PaintGame, PowerMeterAtHalfAndFullPower) {
    const TSpielfeld course = Course();
    const TTisch table = Table({Player("a", 0xFF0000, 100, 50)}, {}, 0);
    // Draws the aim and returns the meter's box together with the number of filled rows in its
    // middle column.
    const auto meter = [&](double Strength, TBallPos Vector) {
        const Spielansicht::TAimLine aim{true, {100, 50}, Vector, Strength};
        const QImage v = Render(course, table, aim);
        // A 200 x 100 course in a view of the same size is drawn 1:1, so the box can be used
        // directly as pixels of the rendered picture.
        const QRect box = Spielansicht::MeterRect(Spielansicht::FitCourse({200, 100}, {200, 100}), aim);
        int filled = 0;
        // Leaves out the three top rows and the bottom one, so height - 4 rows are looked at; the
        // number called inside below must match this.
        for (int y = box.top() + 3; y <= box.bottom() - 1; ++y) {
            const QRgb c = At(v, box.center().x(), y);
            // Red plus green tells the filling from what is dark; grass, with 32 + 96 = 128, would
            // not count either.
            filled += qRed(c) + qGreen(c) > 200;
        }
        return std::pair{box, filled};
    };
    const auto [halfBox, half] = meter(10.0, {100, 0});
    EXPECT_LT(halfBox.right(), 100 - Spielansicht::BallRadius)
        << "left of the ball, away from a line to the right";
    const auto [fullBox, full] = meter(20.0, {200, 0});
    const int inside = fullBox.height() - 4;
    // 10 of 20 is half the strongest shot. The two rows of tolerance allow for rounding, while at
    // full power every row looked at must be filled.
    EXPECT_NEAR(half, inside / 2, 2);
    EXPECT_EQ(full, inside);
    const Spielansicht::TAimLine fullAim{true, {100, 50}, {200, 0}, 20.0};
    const QImage v = Render(course, table, fullAim);
    // Read one pixel left of the box, as the mark at full power reaches beyond it.
    EXPECT_EQ(At(v, fullBox.left() - 1, fullBox.top() + 1), 0xFFFFFFFFu) << "the thick mark at full power";
    const auto [leftBox, _] = meter(10.0, {-100, 0});
    EXPECT_GT(leftBox.left(), 100 + Spielansicht::BallRadius) << "right of the ball for a line to the left";
}

TEST(RenderGame, PositionsFarOutsideOrNotANumberAreSafe) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The own ball is the one at NaN, so drawing what belongs to the own ball has to cope with
    // that position too.
    const TTisch table = Table({Player("a", 0xFF0000, 1e300, -1e300), Player("b", 0xFF0000, nan, nan),
                                Player("c", 0xFF0000, inf, -inf)},
                               {}, 1);
    const Spielansicht::TAimLine aim{true, {nan, 1e300}, {inf, -1e300}, nan};
    const TSpielfeld course = Course();
    EXPECT_EQ(Render(course, table, aim).size(), QSize(200, 100));
    // The same values through the scaled path; 640 x 480 at a ratio of 2 makes 1280 x 960 pixels.
    const auto s = Scene(course, table, {640, 480}, 2, aim);
    EXPECT_EQ(View(s, {640, 480}, 2).size(), QSize(1280, 960));
    // The region is not looked at: the call only has to come back, with such positions in one
    // scene and no players in the other.
    Spielansicht::Changed(s, Scene(course, {}, {640, 480}, 2), {640, 480});

    struct TRow {
        double Value;
        int Expected;
    };
    // Pixel cuts towards zero, so -3.7 becomes -3, not -4. It turns NaN into 0 and holds
    // everything else within a million either way, since converting a double that does not fit
    // into an int is undefined.
    const TRow rows[] = {{3.7, 3}, {-3.7, -3}, {nan, 0}, {1e300, 1000000}, {-inf, -1000000}};
    for (const auto& row : rows)
        EXPECT_EQ(Spielansicht::Pixel(row.Value), row.Expected) << row.Value;

    // Without a loaded course there is no size to draw at, so the picture stays null even though
    // the table has players.
    TSpielfeld empty;
    EXPECT_TRUE(Render(empty, table).isNull());
}

// Draws the AppStream screenshot: a game of four on a course, through the
// client's own drawing code, so the picture is what a player sees: the own
// ball (Anna's) ringed on the tee, one ball already in the hole.
//
// Usage: putt_screenshot COURSE.bmp OUT.png
#include "U_Protokoll.h"
#include "U_Spielansicht.h"
#include "U_Spielfeld.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <exception>
#include <vector>

namespace {

TMitspieler Player(const char* Name, std::size_t Slot, TBallPos Pos, int Shots) {
    TMitspieler p;
    p.Name = Name;
    p.Color = Protokoll::Colors[Slot].Value;
    p.Pos = Pos;
    p.Shots = Shots;
    return p;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: putt_screenshot COURSE.bmp OUT.png\n");
        return 2;
    }
    TSpielfeld course;
    try {
        course.LoadCourse(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "putt_screenshot: %s\n", e.what());
        return 1;
    }
    // Positions relative to the tee, chosen on the default course's green;
    // one player still waits on the tee, Cem has holed out (on a course
    // without a hole he lies near the tee instead). A ball on a wall is refused.
    const TBallPos tee = course.GetStartPos();
    const auto at = [&](double Dx, double Dy) { return TBallPos{tee.X + Dx, tee.Y + Dy}; };
    // The middle of the hole pixels (the default course has one round hole).
    double sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < course.Height(); ++y)
        for (int x = 0; x < course.Width(); ++x)
            if (course.IsHole(x, y)) {
                sumX += x;
                sumY += y;
                ++count;
            }
    const bool holed = count > 0;
    const TBallPos hole = holed ? TBallPos{sumX / count, sumY / count} : at(340, -90);
    const std::vector<TMitspieler> players = {
        Player("Anna", 0, at(0, 0), 1),
        Player("Ben", 1, at(200, -120), 3),
        Player("Cem", 2, hole, 4),
        Player("Dora", 3, at(60, 70), 2),
    };
    for (const auto& player : players)
        if (course.IsWallAt(player.Pos.X, player.Pos.Y)) {
            std::fprintf(stderr, "putt_screenshot: %s's ball would lie on a wall\n", player.Name.c_str());
            return 1;
        }
    QFont font("DejaVu Sans"); // as the client window
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QImage frame;
    TTisch table;
    table.Players = players;
    table.Own = 0;
    table.Holed = {false, false, holed, false};
    Spielansicht::TSpriteCache cache;
    Spielansicht::RenderGame(frame, course, table, {true, players[0].Pos, {70, -35}, 7.8}, {}, font, cache);
    if (frame.isNull() || !frame.save(argv[2], "PNG")) {
        std::fprintf(stderr, "putt_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Subscribers that roll the balls themselves (PUSHSHOTS): what the wire
// carries, and that a copy kept from it alone (the game library's
// TBallLauf, as the clients keep it) is the server's table after every step.
#include "TestServer.h"
#include "U_Balllauf.h"
#include "U_Ballzeile.h"
#include "U_Zahlen.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& Joined) {
    std::vector<std::string> out;
    std::stringstream in(Joined);
    for (std::string line; std::getline(in, line, '|');)
        if (!line.empty())
            out.push_back(line);
    return out;
}

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// A subscriber that keeps the table from its lines alone, as the clients
// do: the strokes and ball states worked out from the ball lines as they
// arrive, the rest from whole lists and 47 changes.
struct TWatcher {
    TLine Line;
    TBallLauf Lauf;
    std::vector<std::string> Slots;  // 46
    std::vector<std::string> Shots;  // 33
    std::vector<std::string> States; // 34
    bool Playing = false;            // 35
    std::uint64_t Bytes = 0;
    int PositionLines = 0;
    std::map<int, int> Kinds; // ball lines by code

    TWatcher(TPuttzentrale& Server, int Port) : Line(Server, Port) { Lauf.SetCourse(Server.Course()); }

    void Feed(const std::string& Joined) {
        for (const std::string& l : Lines(Joined)) {
            Bytes += l.size() + 2;
            const auto code = Protokoll::ReplyCode(l);
            ASSERT_TRUE(code) << l;
            if (*code == 30)
                ++PositionLines;
            else if (*code >= 41 && *code <= 45) {
                const auto ball = ReadBallLine(l);
                ASSERT_TRUE(ball) << l;
                ++Kinds[*code];
                Lauf.Take(*ball);
                const auto at = std::find(Slots.begin(), Slots.end(), std::to_string(ball->Slot));
                TakeBallEntries(*ball, Playing, at == Slots.end() ? -1 : int(at - Slots.begin()), Shots,
                                States);
            } else if (*code == 35)
                Playing = l.substr(3) == Protokoll::RoundPlaying;
            else if (List(*code))
                Whole(*List(*code), l);
            else if (*code == 47)
                Entries(l);
        }
    }
    std::vector<std::string>* List(int Code) {
        return Code == 46 ? &Slots : Code == 33 ? &Shots : Code == 34 ? &States : nullptr;
    }
    static void Whole(std::vector<std::string>& List, const std::string& L) {
        List.clear();
        std::stringstream in(L.substr(2));
        for (std::string e; in >> e;)
            List.push_back(e);
    }
    void Entries(const std::string& L) {
        std::stringstream in(L.substr(3));
        int code = 0;
        std::size_t count = 0;
        in >> code >> count;
        std::vector<std::string>* list = List(code);
        if (!list)
            return;
        list->resize(count);
        std::size_t index;
        for (std::string e; in >> index >> e;) {
            ASSERT_LT(index, count) << L;
            (*list)[index] = e;
        }
    }
    // What the server pushed since, taken up to its step.
    void Catch(TPuttzentrale& Server) {
        Feed(Line.Pushed());
        Lauf.AdvanceTo(Server.Abo().StepNumber());
    }
};

// Every seated ball of the copy is the server's, bit for bit; the lists too,
// and the ball states are those pushed whole to a subscriber that reads
// positions (Plain).
void ExpectTable(const TPuttzentrale& Server, const TWatcher& W, const TWatcher& Plain,
                 const std::string& When) {
    std::vector<std::string> seated, strokes;
    for (int slot = 1; slot <= Protokoll::MaxPlayers; ++slot) {
        const TPlayer& p = Server.Player(slot);
        ASSERT_EQ(W.Lauf.Seated(slot), p.Occupied()) << When << " slot " << slot;
        if (!p.Occupied())
            continue;
        seated.push_back(std::to_string(slot));
        strokes.push_back(std::to_string(p.Shots));
        const TBall& b = W.Lauf.Ball(slot);
        ASSERT_TRUE(SameBits(b.Pos.X, p.Pos.X) && SameBits(b.Pos.Y, p.Pos.Y))
            << When << " slot " << slot << ": " << b.Pos.X << "," << b.Pos.Y << " against " << p.Pos.X << ","
            << p.Pos.Y;
        ASSERT_EQ(b.Rolling(), p.Rolling()) << When << " slot " << slot;
        ASSERT_EQ(b.CanShoot, p.CanShoot) << When << " slot " << slot;
        ASSERT_EQ(b.Finished(), p.Finished()) << When << " slot " << slot;
        if (p.Rolling()) {
            ASSERT_TRUE(SameBits(b.VX, p.VX) && SameBits(b.VY, p.VY) && SameBits(b.Speed, p.Speed)) << When;
        }
    }
    ASSERT_EQ(W.Slots, seated) << When;
    ASSERT_EQ(W.Shots, strokes) << When;
    ASSERT_EQ(W.Shots, Plain.Shots) << When;
    ASSERT_EQ(W.States, Plain.States) << When;
}

std::string Bits(double D) {
    std::string s;
    TBallLine l;
    l.Kind = TBallLine::TKind::Rest;
    l.Ball.Pos = {D, D};
    AppendBallLine(s, l);
    return s.substr(s.rfind(' ') + 1);
}

// The lines themselves: no position line while the ball rolls, one shot
// line, one rest line with the exact place; a too weak shot tells nothing new.
TEST(PushShots, ShotAndRestLinesInsteadOfPositions) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    f.Server->MoveBalls();
    EXPECT_EQ(a.Ask("PUSHSHOTS"), "55 NO"); // not subscribed
    a.Ask("SUBSCRIBE");
    const std::string tee = Bits(12.0) + " " + Bits(7.0);
    // The balls, then the lists whole, which stand over what the ball lines told.
    EXPECT_EQ(a.Ask("PUSHSHOTS"), "00 OK|45 1 1 " + tee + " " + Bits(0) + " " + Bits(0) + " " + Bits(0) +
                                      " C|31 Anna|32 clBlue|33 0|34 S|35 PLAYING|38 0|46 1");
    EXPECT_EQ(a.Ask("SHOT 30 0"), "00 OK");
    f.Server->MoveBalls();
    // The stroke and the rolling ball follow from the shot line; the shooter
    // still hears of the ball states (an empty 47).
    // (The speed is the velocity's, so it goes unsaid.)
    EXPECT_EQ(a.Pushed(), "41 1 1 " + Bits(3.0) + " " + Bits(0) + "|47 34 1");
    std::string rest;
    for (int i = 0; i < 30; ++i) {
        f.Server->MoveBalls();
        rest += a.Pushed() + "|";
    }
    const TPlayer& p = f.Server->Player(1);
    ASSERT_TRUE(p.CanShoot);
    EXPECT_EQ(rest.find("30 "), std::string::npos) << rest;
    const std::string restLine = "42 15 1 " + Bits(p.Pos.X) + " " + Bits(p.Pos.Y);
    // Nothing but the rest line: that it may shoot again follows from it.
    EXPECT_NE(rest.find("|" + restLine + "|||"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("34 "), std::string::npos) << rest;
    EXPECT_EQ(a.Ask("SHOT 1 0"), "00 OK");
    f.Server->MoveBalls();
    // Lines for those who roll the balls leave every second step.
    ASSERT_EQ(f.Server->Abo().StepNumber() % TAbo::RollerSteps, 1);
    EXPECT_EQ(a.Pushed(), "");
    f.Server->MoveBalls();
    EXPECT_EQ(a.Pushed(), "47 34 1");
}

// Players shoot at random on every shipped hole, a spectator comes in
// mid-roll, players leave and come, strokes run out: after every step the
// copies kept from the lines are the server's table, and every rest they
// took was where their own steps had put the ball.
TEST(PushShots, CopiesFromTheLinesAreTheServersTable) {
    const QDir dir(PUTT_COURSES_DIR "/platz");
    std::mt19937_64 random(42);
    std::map<int, int> kinds;
    for (const QString& hole : dir.entryList({"*.bmp"}, QDir::Files, QDir::Name)) {
        TServerFixture::TOptions options;
        options.Listen = false;
        options.CourseFile = dir.filePath(hole);
        options.Rules.MaxStrokes = 4;
        TServerFixture f(options);
        const std::string name = hole.toStdString();
        std::vector<std::unique_ptr<TLine>> players;
        for (int i = 0; i < 3; ++i) {
            players.push_back(std::make_unique<TLine>(*f.Server, 1000 + i));
            players.back()->Ask("JOIN P" + std::to_string(i));
        }
        TWatcher early(*f.Server, 2000), plain(*f.Server, 2002);
        early.Line.Ask("SUBSCRIBE");
        early.Feed(early.Line.Ask("PUSHSHOTS"));
        plain.Feed(plain.Line.Ask("SUBSCRIBE Alt"));
        std::unique_ptr<TWatcher> late;
        players[0]->Ask("START");
        int shots = 0;
        for (int step = 0; step < 1500; ++step) {
            for (std::size_t i = 0; i < players.size(); ++i)
                if (players[i] && random() % 4 == 0) {
                    const double angle = double(random() % 3600) / 3600.0 * 6.283185307179586;
                    const double strength = 10.0 + double(random() % 190); // up to the client's strongest
                    std::string shot = "SHOT ";
                    Protokoll::AppendCents(shot, strength * std::cos(angle));
                    shot += ' ';
                    Protokoll::AppendCents(shot, strength * std::sin(angle));
                    shots += players[i]->Ask(shot) == "00 OK";
                }
            if (step == 40) { // mid-roll, most likely
                late = std::make_unique<TWatcher>(*f.Server, 2001);
                late->Line.Ask("SUBSCRIBE Spaet");
                late->Feed(late->Line.Ask("PUSHSHOTS"));
            }
            if (step == 200)
                players[1]->Drop();
            if (step == 300) {
                players[1] = std::make_unique<TLine>(*f.Server, 1101);
                players[1]->Ask("JOIN Neu");
            }
            if (f.Server->Phase() == TPuttzentrale::TPhase::RoundOver)
                players[2]->Ask("START");
            f.Server->MoveBalls();
            plain.Catch(*f.Server);
            early.Catch(*f.Server);
            if (late)
                late->Catch(*f.Server);
            // The lines of the steps between leave with the next write.
            if (f.Server->Abo().StepNumber() % TAbo::RollerSteps != 0)
                continue;
            ExpectTable(*f.Server, early, plain, name + " step " + std::to_string(step));
            if (late) {
                ExpectTable(*f.Server, *late, plain, name + " late, step " + std::to_string(step));
            }
        }
        EXPECT_GT(shots, 10) << name;
        EXPECT_GT(early.Lauf.Rests(), 10u) << name;
        for (const auto& [code, n] : early.Kinds)
            kinds[code] += n;
        EXPECT_EQ(early.Lauf.Differences(), 0u) << name;
        EXPECT_EQ(late->Lauf.Differences(), 0u) << name;
        EXPECT_EQ(early.PositionLines, 0) << name;
    }
    // Every kind of line came up.
    for (int code = 41; code <= 45; ++code)
        EXPECT_GT(kinds[code], 0) << code;
}

} // namespace

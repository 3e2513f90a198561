// The session against a server that pushes the table: what it still sends,
// how pushed lines and replies share the wire, spectators and chat; and
// that a server without SUBSCRIBE is polled as before.
#include "TwinSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using P = TPuttpartie;
using TPhase = TSitzung::TPhase;
using Lines = std::vector<std::string>;

namespace {

std::string NewServer(const std::string& Line) {
    if (Line == "SUBSCRIBE" || Line.rfind("SUBSCRIBE ", 0) == 0)
        return "13 0";
    if (Line.rfind("CHAT ", 0) == 0)
        return "00 OK";
    if (Line == "GETMAP")
        return "02 test.bmp";
    return AnnaReply(Line);
}

struct TPushSession : TTwinSession {
    TPushSession() { Reply = NewServer; }
    void Push(const std::string& Lines) { Client->Receive(Lines); }
    // Anna alone at the table, a round running, her ball at rest.
    void ToPushedGame() {
        ToWaitingRoom();
        Push("31 Anna\r\n32 clRed\r\n33 0\r\n34 -\r\n35 WAITING\r\n30 1 100.00,100.00\r\n");
        Session.Start();
        Answer();
        Push("34 S\r\n35 PLAYING\r\n");
        Take();
    }
};

} // namespace

// Rule: once subscribed, a whole game sends only what the player does.
TEST(Push, SubscribedSessionPollsNothing) {
    TPushSession t;
    t.ToWaitingRoom();
    EXPECT_EQ(t.Sent, (Lines{"HELLO 1.0", "JOIN Anna", "GETTOKEN", "SUBSCRIBE"}));
    EXPECT_TRUE(t.Session.Pushed());
    t.Push("31 Anna Bert\r\n35 WAITING\r\n");
    EXPECT_EQ(t.Session.RoomNames(), (Lines{"Anna", "Bert"}));
    Play(t, 1000);
    EXPECT_EQ(t.Take(), Lines{});

    // Bert starts: the round state alone moves the session into the game.
    t.Push("32 clRed clBlue\r\n33 0 0\r\n34 S S\r\n35 PLAYING\r\n30 7 100.00,100.00 100.00,100.00\r\n");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    EXPECT_TRUE(t.Session.MayShoot());
    const std::size_t sent = t.Sent.size();
    EXPECT_TRUE(t.Session.Shoot({40, -10}));
    const int before = t.Positions;
    for (int step = 8; step < 28; ++step) {
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
        t.Push("30 " + std::to_string(step) + " " + std::to_string(100 + step) +
               ".25,99.50 100.00,100.00\r\n");
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
    }
    t.Answer();
    EXPECT_EQ(Lines(t.Sent.begin() + std::ptrdiff_t(sent), t.Sent.end()), Lines{"SHOT 40 -10"});
    EXPECT_EQ(t.Positions - before, 20);
    EXPECT_EQ(t.Client->GetStep(), 27);
    EXPECT_DOUBLE_EQ(t.Client->GetOwnPos().X, 127.25);
    EXPECT_DOUBLE_EQ(t.Client->GetOwnPos().Y, 99.5);
    EXPECT_EQ(t.Messages, Lines{});
}

// Pushed lines take no request off the queue; a ball state pushed before the
// server read the shot does not give the shot back.
TEST(Push, PushedLinesBetweenRepliesAndTheOwnBallAtRest) {
    TPushSession t;
    t.ToPushedGame();
    ASSERT_TRUE(t.Session.Shoot({40, -10}));
    EXPECT_FALSE(t.Session.MayShoot());
    t.Push("34 S\r\n30 9 100.00,100.00\r\n"); // the step before the shot arrived
    EXPECT_FALSE(t.Session.MayShoot());
    EXPECT_EQ(t.Client->GetOutstanding(), 1u);
    t.Answer(); // 00 OK
    EXPECT_EQ(t.Client->GetOutstanding(), 0u);
    t.Push("33 1\r\n34 R\r\n30 10 104.00,99.00\r\n");
    EXPECT_FALSE(t.Session.MayShoot());
    t.Push("34 S\r\n30 11 105.50,98.75\r\n"); // the step that brought it to rest
    EXPECT_TRUE(t.Session.MayShoot());
    EXPECT_EQ(t.Client->GetOwnPlayer().Shots, 1);
    EXPECT_EQ(t.Messages, Lines{});
}

// Holes and rounds come pushed: the holed state is the server's, not guessed
// from resting positions, and the strokes are those pushed before it.
TEST(Push, HoledAndRoundOverFromPushes) {
    TPushSession t;
    WriteHoleCourse(t.Dir.filePath("test.bmp"));
    t.ToPushedGame();
    t.Push("31 Anna Bert\r\n32 clRed clBlue\r\n33 3 2\r\n34 H R\r\n30 20 150.00,100.00 140.00,100.00\r\n");
    EXPECT_TRUE(t.Session.IsHoled(1));
    EXPECT_EQ(t.Session.OwnHoledStrokes(), 3);
    EXPECT_FALSE(t.Session.IsHoled(2));
    EXPECT_FALSE(t.Session.RoundOver());
    t.Push("34 H H\r\n35 OVER\r\n30 21 150.00,100.00 150.00,100.00\r\n");
    EXPECT_TRUE(t.Session.IsHoled(2));
    EXPECT_TRUE(t.Session.RoundOver());
    t.Push("33 0 0\r\n34 S S\r\n35 PLAYING\r\n"); // Bert began the next round
    EXPECT_FALSE(t.Session.RoundOver());
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_TRUE(t.Session.MayShoot());
    EXPECT_EQ(t.Take(), Lines{});
}

// A server whose subscriber rolls the balls: Anna alone, her ball at rest at
// (20, 75); after SUBSCRIBE's and PUSHSHOTS's answers the table as the last
// step left it, round not begun. Anna is in the waiting room, START pressed
// before SUBSCRIBE's answer (the window lets it be), PUSHSHOTS on its way.
struct TRollSession : TTwinSession {
    TRollSession() : TTwinSession({}, false, {}, true) {
        Reply = [](const std::string& Line) {
            if (Line == "SUBSCRIBE")
                return "13 0\r\n" + Table("-", "WAITING") + "30 0 20.00,75.00";
            if (Line == "PUSHSHOTS")
                return "00 OK\r\n" + Table("-", "WAITING") + "46 1\r\n" + Ball(0, false, false);
            return AnnaReply(Line);
        };
        Connect();
        Session.Join("Anna");
        Answer(); // HELLO
        Answer(); // JOIN; GETTOKEN and SUBSCRIBE go out
        Session.Start();
        Answer(); // the token, 13 and the table, START's 00 OK; PUSHSHOTS goes out at 13
    }
    static std::string Table(const char* Balls, const char* Round) {
        return std::string("31 Anna\r\n32 clRed\r\n33 0\r\n34 ") + Balls + "\r\n35 " + Round + "\r\n38 0\r\n";
    }
    // Anna's ball after Step, at rest.
    static std::string Ball(std::int64_t Step, bool CanShoot, bool Holed) {
        TBallLine line;
        line.Step = Step;
        line.Slot = 1;
        line.Ball.Pos = {20.0, 75.0};
        line.Ball.CanShoot = CanShoot;
        line.Ball.Holed = Holed;
        return Written(line);
    }
    static std::string Written(const TBallLine& Line) {
        std::string out;
        AppendBallLine(out, Line);
        return out + "\r\n";
    }
};

// The table as the last step left it comes again after PUSHSHOTS's answer
// and after 39; a START answered since is newer than its round word. Fed
// in the order a busy server gives it: PUSHSHOTS answered after START; then,
// on the next hole, 39 after Nächste Bahn's START.
TEST(Push, TheTableToldAgainDoesNotUndoAStart) {
    TRollSession t;
    ASSERT_EQ(t.Take(), Lines{"PUSHSHOTS"});
    t.Answer();
    ASSERT_TRUE(t.Client->GetRollsBalls());
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    EXPECT_FALSE(t.Client->GetRoundOver()) << "WAITING told again ended the round START began";
    t.Client->Receive("35 PLAYING\r\n" + TRollSession::Ball(1, true, false));
    EXPECT_TRUE(t.Session.MayShoot());

    t.Client->Receive(TRollSession::Ball(2, false, true) + "35 OVER\r\n");
    EXPECT_TRUE(t.Session.RoundOver());
    t.Session.NextRound();
    t.Answer(); // START: 00 OK
    // Lines were dropped before the server's next step: the table as the last one left it.
    t.Client->Receive("39 REFRESH\r\n" + TRollSession::Table("H", "OVER") + "46 1\r\n" +
                      TRollSession::Ball(2, false, true));
    EXPECT_FALSE(t.Client->GetRoundOver()) << "OVER told again ended the round START began";
    t.Client->Receive("35 PLAYING\r\n" + TRollSession::Ball(3, true, false));
    EXPECT_TRUE(t.Session.MayShoot());
    EXPECT_FALSE(t.Session.RoundOver());
    EXPECT_EQ(t.Messages, Lines{});
}

// Step numbers come from the server and may be anything a line can spell:
// at the ends of the range the session rolls, draws and counts without a
// number out of its range (the sanitizers' run checks the arithmetic).
TEST(Push, StepsAtTheEndsOfTheRangeAreTakenAsTheyCome) {
    for (const std::int64_t step :
         {std::numeric_limits<std::int64_t>::max(), std::int64_t(9100000000000000000), std::int64_t(0)}) {
        SCOPED_TRACE(step);
        TRollSession t;
        t.Answer(); // PUSHSHOTS
        t.Client->Receive("35 PLAYING\r\n" + TRollSession::Ball(1, true, false));
        TBallLine shot;
        shot.Kind = TBallLine::TKind::Shot;
        shot.Step = step;
        shot.Slot = 1;
        shot.Ball = {6.0, 1.5, std::sqrt(6.0 * 6.0 + 1.5 * 1.5), false, false, false, {20.0, 75.0}};
        t.Client->Receive(TRollSession::Written(shot));
        for (int i = 0; i < 4; ++i) {
            t.Now += TSitzung::TickMs;
            t.Session.OnTick();
            const TBallPos p = t.Session.TableAt(double(t.Now)).Players.at(0).Pos;
            EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
        }
        t.Client->Receive(TRollSession::Ball(step, true, false));
        t.Session.OnTick();
        EXPECT_EQ(t.Messages, Lines{});
    }
}

// Rolled here, the ball is drawn between the steps as a pushed one: it moves
// in every frame of 120 a second while it rolls, however the window's ticks
// fall between the server's steps and however long the table was still
// before the shot, and ends where the rest line says.
TEST(Push, ARolledBallMovesInEveryFrameWhateverTheTicks) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TRollSession t;
        t.Answer(); // PUSHSHOTS
        // The server's step 1 is made now, and one every StepMs from here.
        const std::int64_t base = t.Now - TSchrittuhr::StepMs;
        const auto made = [&](std::int64_t Step) { return base + Step * TSchrittuhr::StepMs; };
        t.Client->Receive("35 PLAYING\r\n" + TRollSession::Ball(1, true, false));
        ASSERT_TRUE(t.Session.MayShoot());
        // Taken after step 40; its line comes with step 41.
        TBallLine shot;
        shot.Kind = TBallLine::TKind::Shot;
        shot.Step = 40;
        shot.Slot = 1;
        shot.Ball = {6.0, 1.5, std::sqrt(6.0 * 6.0 + 1.5 * 1.5), false, false, false, {20.0, 75.0}};
        // The server's own roll, for its rest line.
        TBall server = shot.Ball;
        std::int64_t rest = shot.Step;
        while (server.Rolling() && rest < 1000) {
            StepBall(server, t.Client->GetCourse());
            ++rest;
        }
        ASSERT_FALSE(server.Rolling());
        std::mt19937 random(seed);
        double frame = double(t.Now);
        TBallPos last = t.Session.TableAt(frame).Players.at(0).Pos;
        int frames = 0, held = 0;
        bool shotSent = false, restSent = false;
        while (frame < double(made(rest + 10))) {
            // The window's ticks: 20 to 30 ms apart.
            const std::int64_t tick = t.Now + 20 + std::int64_t(random() % 11);
            for (; frame < double(tick); frame += 1000.0 / 120) {
                const TBallPos p = t.Session.TableAt(frame).Players.at(0).Pos;
                const bool moved = p.X != last.X || p.Y != last.Y;
                // From the first move until the drawing nears the rest.
                if ((frames > 0 || moved) && std::hypot(server.Pos.X - p.X, server.Pos.Y - p.Y) > 0.5) {
                    ++frames;
                    held += !moved;
                }
                last = p;
            }
            t.Now = tick;
            if (!shotSent && t.Now >= made(shot.Step + 1)) {
                t.Client->Receive(TRollSession::Written(shot));
                shotSent = true;
            }
            if (!restSent && t.Now >= made(rest)) {
                TBallLine line;
                line.Kind = TBallLine::TKind::Rest;
                line.Step = rest;
                line.Slot = 1;
                line.Ball.Pos = server.Pos;
                t.Client->Receive(TRollSession::Written(line));
                restSent = true;
            }
            t.Session.OnTick();
        }
        EXPECT_GT(frames, 100);
        EXPECT_EQ(held, 0) << "of " << frames << " frames";
        const TBallPos end = t.Session.TableAt(frame).Players.at(0).Pos;
        EXPECT_EQ(end.X, server.Pos.X);
        EXPECT_EQ(end.Y, server.Pos.Y);
        EXPECT_EQ(t.Client->GetBallLauf().Differences(), 0u);
        EXPECT_EQ(t.Messages, Lines{});
    }
}

// Rule: a finished ball off the hole was lifted; pushed places are rounded, so
// one a hair beside the hole's pixel counts as in it.
TEST(Push, FinishedOffTheHoleIsLifted) {
    TPushSession t;
    WriteHoleCourse(t.Dir.filePath("test.bmp"));
    t.ToPushedGame();
    // The hole's disc reaches x 144 on row 100: 143.995 may have been in it.
    t.Push("31 Anna Bert\r\n32 clRed clBlue\r\n33 11 4\r\n34 H H\r\n35 OVER\r\n"
           "30 20 60.00,40.00 144.00,100.00\r\n");
    EXPECT_TRUE(t.Session.IsLifted(1));
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_EQ(t.Session.OwnLiftedStrokes(), 11);
    EXPECT_EQ(t.Session.OwnHoledStrokes(), std::nullopt);
    EXPECT_TRUE(t.Session.IsHoled(2));
    EXPECT_FALSE(t.Session.IsLifted(2));
    const TTisch table = t.Session.Table();
    EXPECT_EQ(table.Lifted, (std::vector<bool>{true, false}));
}

// Rule: against a server that does not know SUBSCRIBE the session polls as it always did.
TEST(Push, OldServerIsPolled) {
    TTwinSession t; // AnnaReply: "98" to SUBSCRIBE
    t.ToWaitingRoom();
    EXPECT_FALSE(t.Session.Pushed());
    EXPECT_TRUE(t.Client->GetPushUnknown());
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"ISSTARTED", "GETPLAYERS"}));
    t.Answer();
    t.Session.Start();
    t.Answer();
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"GETPLAYERS", "GETCOLORS", "CANSHOOT", "GETPOSITIONS", "GETSHOTS"}));
    EXPECT_EQ(t.Messages, Lines{});
}

// A spectator reads the course, watches without a slot, and may join later
// on the same connection, straight into the running round.
TEST(Push, SpectatorWatchesThenJoins) {
    TPushSession t;
    t.Connect();
    t.Session.Watch("Zoe");
    t.Answer();
    EXPECT_EQ(t.Take(), (Lines{"GETMAP", "SUBSCRIBE Zoe"}));
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Watching);
    EXPECT_TRUE(t.Client->GetSpectator());
    EXPECT_EQ(t.Client->GetCourse().Width(), 200);
    t.Push("31 Anna\r\n32 clRed\r\n33 2\r\n34 S\r\n35 PLAYING\r\n38 1\r\n30 4 120.50,80.25\r\n");
    EXPECT_EQ(t.Client->GetPlayerCount(), 1);
    EXPECT_EQ(t.Client->GetSpectatorCount(), 1);
    EXPECT_DOUBLE_EQ(t.Client->GetPlayer(1).Pos.X, 120.5);
    EXPECT_FALSE(t.Session.MayShoot());
    EXPECT_FALSE(t.Session.Shoot({40, -10}));
    Play(t, 1000);
    EXPECT_EQ(t.Take(), Lines{});

    t.Session.Join("Anna"); // the reply names her; another name is just as good here
    EXPECT_EQ(t.Take(), Lines{"JOIN Anna"});
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    EXPECT_FALSE(t.Client->GetSpectator());
    Play(t, 500);
    EXPECT_EQ(t.Take(), Lines{}); // the subscription stays: no second SUBSCRIBE, no polls
    EXPECT_EQ(t.Messages, Lines{});
}

TEST(Push, SpectatorRefusedEndsTheAttempt) {
    struct TRow {
        std::string Reply;
        std::string Told;
    } rows[] = {
        {"98 UNKNOWN-COMMAND", "kein Zuschauen"},
        {"60 TOO MANY SPECTATORS", "keinen Platz"},
        {"60 INVALID NICKNAME", "INVALID NICKNAME"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Reply);
        TPushSession t;
        t.Reply = [&](const std::string& Line) {
            return Line.rfind("SUBSCRIBE", 0) == 0 ? row.Reply : NewServer(Line);
        };
        t.Connect();
        t.Session.Watch("Zoe");
        t.Answer();
        t.Answer();
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
        ASSERT_EQ(t.Messages.size(), 1u);
        EXPECT_NE(t.Messages[0].find(row.Told), std::string::npos) << t.Messages[0];
    }
}

// Chat lines come pushed with the sender, spectators marked; the own line
// refused, by the server or before it leaves, is shown where chat is shown.
TEST(Push, ChatLinesAndRefusals) {
    TPushSession t;
    t.ToPushedGame();
    int changed = 0;
    t.Session.OnChat = [&] { ++changed; };
    EXPECT_TRUE(t.Session.Chat(QString::fromUtf8("Schöner Schlag!")));
    EXPECT_EQ(t.Take(), Lines{"CHAT Sch\xf6ner Schlag!"});
    t.Push("36 Anna Sch\xf6ner Schlag!\r\n");
    t.Answer();
    t.Push("37 Zoe ja, wirklich\r\n");
    ASSERT_EQ(t.Session.ChatLines().size(), 2u);
    EXPECT_EQ(t.Session.ChatLines()[0].Name, "Anna");
    EXPECT_EQ(t.Session.ChatLines()[0].Text, "Sch\xf6ner Schlag!");
    EXPECT_FALSE(t.Session.ChatLines()[0].Spectator);
    EXPECT_EQ(t.Session.ChatLines()[1].Text, "ja, wirklich");
    EXPECT_TRUE(t.Session.ChatLines()[1].Spectator);

    t.Reply = [](const std::string&) { return std::string("62 CHAT TOO FAST"); };
    EXPECT_TRUE(t.Session.Chat("noch eins"));
    t.Answer();
    ASSERT_EQ(t.Session.ChatLines().size(), 3u);
    EXPECT_EQ(t.Session.ChatLines()[2].Name, "");
    EXPECT_NE(t.Session.ChatLines()[2].Text.find("Nicht so schnell"), std::string::npos);

    // Refused before sending: too long, a character Latin-1 lacks, a control; nothing goes out.
    EXPECT_FALSE(t.Session.Chat(QString(201, 'x')));
    EXPECT_FALSE(t.Session.Chat(QString::fromUtf8("Grüße €")));
    EXPECT_FALSE(t.Session.Chat("a\nSHOT 1 1"));
    EXPECT_FALSE(t.Session.Chat(""));
    EXPECT_EQ(t.Take(), Lines{});
    EXPECT_EQ(t.Session.ChatLines().size(), 6u);
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(t.Messages, Lines{});
}

// Whatever a server pushes, a chat line shows at most 200 characters and a
// name of a nickname's length.
TEST(Push, AChatLineIsCutToWhatTheBoxShows) {
    TPushSession t;
    t.ToPushedGame();
    t.Push("36 " + std::string(30, 'N') + " " + std::string(4000, 'x') + "\r\n");
    t.Push("37 Zoe " + std::string(200, 'y') + "\r\n");
    ASSERT_EQ(t.Session.ChatLines().size(), 2u);
    EXPECT_EQ(t.Session.ChatLines()[0].Name, std::string(20, 'N'));
    EXPECT_EQ(t.Session.ChatLines()[0].Text, std::string(200, 'x'));
    EXPECT_EQ(t.Session.ChatLines()[1].Text, std::string(200, 'y'))
        << "a line of the allowed length stays whole";
}

// A pushed line that does not read is reported and changes nothing else; the
// requests outstanding stay matched.
TEST(Push, UnreadablePushedLinesAreReported) {
    const char* lines[] = {
        "30",     "30 x 1.00,2.00", "30 5 1.00", "32 clPink", "33 a", "34 SR", "34 X",
        "34 S,R", "35 MAYBE",       "36 Anna",   "36  text",  "37",   "38 -1", "38 x",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        TRecordedGame g;
        DriveTo(g, P::StGame);
        g.Errors.clear(); // the course is not there; the lines are what counts
        g->SendSubscribe();
        g.Feed("13 0");
        ASSERT_TRUE(g->GetSubscribed());
        g->RequestCanShoot();
        g.Feed(line);
        EXPECT_EQ(g.Errors.size(), 1u);
        EXPECT_EQ(g->GetOutstanding(), 1u);
        g.Feed("06 YES");
        EXPECT_EQ(g->GetOutstanding(), 0u);
    }
}

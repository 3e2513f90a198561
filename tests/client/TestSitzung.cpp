// The session without a window and without a socket: which requests each
// tick sends, how replies are matched to them, the in-flight bound, and how
// every outstanding request ends.
#include "TwinSession.h"

#include <gtest/gtest.h>

using P = TPuttpartie;
using TPhase = TSitzung::TPhase;
using Lines = std::vector<std::string>;

TEST(Sitzung, JoinGreetsThenJoinsAndASecondPressDoesNothing) {
    TTwinSession t;
    t.Session.Connect("127.0.0.1");
    t.Session.Join("Anna"); // before the connection stands: HELLO waits for it
    t.Session.Join("Anna");
    EXPECT_EQ(t.Take(), Lines{});
    t.Client->Establish();
    EXPECT_EQ(t.Take(), Lines{"HELLO 1.0"});
    t.Session.Join("Anna");
    t.Answer();
    EXPECT_EQ(t.Take(), Lines{"JOIN Anna"});
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Phases, (std::vector<TPhase>{TPhase::Connected, TPhase::Joining, TPhase::WaitingRoom}));
    EXPECT_EQ(t.Messages, Lines{});
}

// Ticks do not wait for each other's replies; replies split and merged across
// reads are matched to the requests in order.
TEST(Sitzung, TicksArePipelinedAndRepliesMatchedInOrder) {
    TTwinSession t;
    t.ToGame();
    t.Reply = [](const std::string& Line) {
        return Line == "GETPOSITIONS" ? std::string("05 120,100") : AnnaReply(Line);
    };
    for (int i = 0; i < 3; ++i) {
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
    }
    const Lines sent = t.Take();
    EXPECT_EQ(sent,
              (Lines{"CANSHOOT", "GETPOSITIONS", "CANSHOOT", "GETPOSITIONS", "CANSHOOT", "GETPOSITIONS"}));
    EXPECT_EQ(t.Session.TicksInFlight(), 3);
    EXPECT_EQ(t.Client->GetOutstanding(), 6u);

    const std::string bytes = t.Replies();
    const int before = t.Positions;
    // Cut inside a line, at a line end and inside CR LF.
    const std::size_t cuts[] = {3, 11, 20, 21, bytes.size()};
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        t.Client->Receive(bytes.substr(at, cut - at));
        at = cut;
    }
    EXPECT_EQ(t.Positions - before, 3);
    EXPECT_EQ(t.Client->GetOwnPos().X, 120.0);
    EXPECT_EQ(t.Session.TicksInFlight(), 0);
    EXPECT_EQ(t.Client->GetOutstanding(), 0u);
    EXPECT_EQ(t.Messages, Lines{});
}

// A tick beyond the bound is skipped, never queued.
TEST(Sitzung, TicksInFlightAreBounded) {
    TTwinSession t;
    t.ToGame();
    const int bound = TSitzung::TOptions{}.MaxTicksInFlight;
    for (int i = 0; i < bound + 5; ++i) {
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
    }
    EXPECT_EQ(t.Session.TicksInFlight(), bound);
    const std::size_t sent = t.Take().size();
    t.Answer(2); // the oldest tick: CANSHOOT and GETPOSITIONS
    EXPECT_EQ(t.Session.TicksInFlight(), bound - 1);
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"CANSHOOT", "GETPOSITIONS"}));
    EXPECT_EQ(t.Session.TicksInFlight(), bound);
    EXPECT_LE(sent, std::size_t(bound * 3));
}

// At no round trip the session sends no more than about 90 requests a second,
// and every tick brings a position list.
TEST(Sitzung, OneSecondOnLoopbackStaysUnder90Requests) {
    TTwinSession t;
    t.ToGame();
    const std::size_t before = t.Sent.size();
    const int positions = t.Positions;
    for (int ms = 0; ms < 1000; ms += TSitzung::TickMs) {
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
        t.Answer();
    }
    t.Take();
    EXPECT_LE(t.Sent.size() - before, 90u);
    EXPECT_EQ(t.Positions - positions, 1000 / TSitzung::TickMs);
}

// Rule: every outstanding request ends within the time-out.
TEST(Sitzung, OneOverdueRequestEndsTheSession) {
    TTwinSession t;
    t.ToGame();
    t.Session.OnTick();
    t.Answer(1); // CANSHOOT; GETPOSITIONS stays outstanding
    t.Now += 4999;
    t.Session.OnTick();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    t.Now += 1;
    t.Session.OnTick();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
    EXPECT_EQ(t.Session.Game(), nullptr);
    ASSERT_EQ(t.Messages.size(), 1u);
    EXPECT_EQ(t.Messages[0],
              "Der Server hat nicht innerhalb von 5 Sekunden geantwortet, die Verbindung wurde getrennt.");
    t.Session.OnTick();
    EXPECT_EQ(t.Messages.size(), 1u);
}

// Refusal or loss in each phase: one message, the connection closed, phase Login.
TEST(Sitzung, RefusalAndLossInEachPhaseEndOnce) {
    struct TRow {
        const char* Name;
        std::function<void(TTwinSession&)> Run;
        std::string Told;
    };
    const TRow rows[] = {
        {"connecting fails",
         [](TTwinSession& t) {
             t.Session.Connect("127.0.0.1");
             t.Client->Drop("nein");
         },
         "Der Server ist nicht erreichbar: nein"},
        {"Join waits for a connection that never comes",
         [](TTwinSession& t) {
             t.Session.Connect("127.0.0.1");
             t.Session.Join("Anna");
             t.Now += 5000;
             t.Session.OnTick();
         },
         "nicht innerhalb von 5 Sekunden"},
        {"other version",
         [](TTwinSession& t) {
             t.Reply = [](const std::string&) { return std::string("ERROR-2.0"); };
             t.Connect();
             t.Session.Join("Anna");
             t.Answer();
         },
         "andere Protokollversion (2.0)"},
        {"table full",
         [](TTwinSession& t) {
             t.Reply = [](const std::string& l) {
                 return std::string(l == "HELLO 1.0" ? "00 OK" : "51 SERVER FULL");
             };
             t.Connect();
             t.Session.Join("Anna");
             t.Answer();
             t.Answer();
         },
         "Der Server ist voll"},
        {"game running",
         [](TTwinSession& t) {
             t.Reply = [](const std::string& l) {
                 return std::string(l == "HELLO 1.0" ? "00 OK" : "52 GAME STARTED");
             };
             t.Connect();
             t.Session.Join("Anna");
             t.Answer();
             t.Answer();
         },
         "l\u00e4uft bereits"},
        {"lost while joining, and again on the one new try",
         [](TTwinSession& t) {
             t.Connect();
             t.Session.Join("Anna");
             t.Client->Drop("weg");
             t.Client->Establish();
             t.Client->Drop("wieder weg");
         },
         "abgebrochen: wieder weg"},
        {"lost after the greeting",
         [](TTwinSession& t) {
             t.Connect();
             t.Session.Join("Anna");
             t.Answer(1);
             t.Client->Drop("weg");
         },
         "abgebrochen: weg"},
        {"too many from one address",
         [](TTwinSession& t) {
             t.Reply = [](const std::string& l) {
                 return std::string(l == "HELLO 1.0" ? "00 OK" : "51 TOO MANY FROM YOUR ADDRESS");
             };
             t.Connect();
             t.Session.Join("Anna");
             t.Answer();
             t.Answer();
         },
         "Von dieser Adresse"},
        {"no room to keep one more player",
         [](TTwinSession& t) {
             t.Reply = [](const std::string& l) {
                 return std::string(l == "HELLO 1.0" ? "00 OK" : "51 SERVER BUSY");
             };
             t.Connect();
             t.Session.Join("Anna");
             t.Answer();
             t.Answer();
         },
         "f\u00fcr Spieler frei, die zur\u00fcckkommen"},
        {"lost in the waiting room, and no try comes through in the seat's time",
         [](TTwinSession& t) {
             t.ToWaitingRoom();
             t.Session.OnTick();
             t.Client->Drop("weg");
             for (int s = 0; s < 200 && t.Session.GetPhase() == TPhase::Reconnecting; ++s) {
                 t.Now += 1000; // the twins made meanwhile never connect
                 t.Session.OnTick();
             }
         },
         "abgebrochen"},
        {"lost in the game, and every try refused",
         [](TTwinSession& t) {
             t.ToGame();
             t.Session.OnTick();
             t.Client->Drop("weg");
             for (int s = 0; s < 200 && t.Session.GetPhase() == TPhase::Reconnecting; ++s) {
                 t.Now += 1000;
                 t.Session.OnTick();
                 if (t.Session.Game() && !t.Session.Game()->IsConnected())
                     t.Client->Drop("nein");
             }
         },
         "nicht erreichbar: nein"},
        {"reply overdue in the waiting room",
         [](TTwinSession& t) {
             t.ToWaitingRoom();
             t.Session.OnTick();
             t.Now += 5000;
             t.Session.OnTick();
         },
         "nicht innerhalb von 5 Sekunden"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTwinSession t;
        row.Run(t);
        ASSERT_EQ(t.Messages.size(), 1u);
        EXPECT_NE(t.Messages[0].find(row.Told), std::string::npos) << t.Messages[0];
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
        EXPECT_EQ(t.Session.Game(), nullptr);
        ASSERT_FALSE(t.Phases.empty());
        EXPECT_EQ(t.Phases.back(), TPhase::Login);
        t.Session.OnTick();
        EXPECT_EQ(t.Messages.size(), 1u);
    }
}

// Rule: a click while the player may shoot sends SHOT at once, whatever is outstanding.
TEST(Sitzung, ShotGoesOutWithRepliesOutstanding) {
    TTwinSession t;
    t.ToGame();
    ASSERT_TRUE(t.Session.MayShoot());
    for (int i = 0; i < 5; ++i)
        t.Session.OnTick();
    t.Take();
    EXPECT_TRUE(t.Session.Shoot({40, -10}));
    EXPECT_EQ(t.Take(), Lines{"SHOT 40 -10"});
    // The may-shoot answers still on their way were asked before the shot.
    EXPECT_FALSE(t.Session.Shoot({40, -10}));
    t.Answer();
    EXPECT_FALSE(t.Session.MayShoot());
    EXPECT_EQ(t.Take(), Lines{});
}

// The frame's table counts a SHOT the server took at once, and only until
// the strokes read after it include it; a refused SHOT counts nothing.
TEST(Sitzung, TableCountsATakenShotBeforeTheStrokesAreRead) {
    TTwinSession t;
    std::string shots = "07 0";
    std::string shot = "00 OK";
    t.Reply = [&](const std::string& l) {
        if (l == "GETSHOTS")
            return shots;
        return l.rfind("SHOT ", 0) == 0 ? shot : AnnaReply(l);
    };
    t.ToGame();
    const auto own = [&] { return t.Session.Table().Players.at(std::size_t(t.Session.Table().Own)).Shots; };
    ASSERT_EQ(own(), 0);
    ASSERT_TRUE(t.Session.Shoot({40, -10}));
    t.Answer();
    EXPECT_EQ(own(), 1) << "before any GETSHOTS after the shot";
    shots = "07 1";
    for (int i = 0; i < 40; ++i) {
        t.Now += TSitzung::TickMs;
        t.Session.OnTick();
        t.Answer();
    }
    EXPECT_EQ(own(), 1) << "the server's figure includes the shot: not counted twice";

    shot = std::string(Protokoll::ReplyBallInAction);
    t.Client->SendShot({10, 10}); // as if sent while the ball still rolled
    t.Answer();
    EXPECT_EQ(own(), 1);
}

// Rule: Spiel starten during a waiting-room request goes out at once, once.
TEST(Sitzung, StartDuringAWaitingRoomRequest) {
    TTwinSession t;
    t.ToWaitingRoom();
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"ISSTARTED", "GETPLAYERS"}));
    t.Session.Start();
    t.Session.Start();
    EXPECT_EQ(t.Take(), Lines{"START"});
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    t.Answer();
    EXPECT_EQ(t.Client->GetState(), P::StGame);
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"GETPLAYERS", "GETCOLORS", "CANSHOOT", "GETPOSITIONS", "GETSHOTS"}));
    EXPECT_EQ(t.Messages, Lines{});
}

TEST(Sitzung, WaitingRoomNamesAndAStartElsewhere) {
    TTwinSession t;
    t.Reply = [](const std::string& l) {
        return l == "GETPLAYERS" ? std::string("04 Anna --- Bert") : AnnaReply(l);
    };
    t.ToWaitingRoom();
    t.Session.OnTick();
    t.Answer();
    EXPECT_EQ(t.Session.RoomNames(), (Lines{"Anna", "Bert"}));
    t.Reply = [](const std::string& l) { return l == "ISSTARTED" ? std::string("06 YES") : AnnaReply(l); };
    t.Session.OnTick();
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"GETPLAYERS", "GETCOLORS", "CANSHOOT", "GETPOSITIONS", "GETSHOTS"}));
}

// Rule: when the position list no longer matches the names, both are read again.
TEST(Sitzung, PlayerCountChangeRereadsNamesAndColours) {
    TTwinSession t;
    t.ToGame();
    t.Reply = [](const std::string& l) {
        return l == "GETPOSITIONS" ? std::string("05 1,1 2,2") : AnnaReply(l);
    };
    t.Session.OnTick();
    t.Session.OnTick(); // in flight when the first list shows the change
    t.Answer();
    t.Take();
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), (Lines{"GETPLAYERS", "GETCOLORS", "CANSHOOT", "GETPOSITIONS"}));
    t.Session.OnTick(); // the names are on their way: not asked again
    EXPECT_EQ(t.Take(), (Lines{"CANSHOOT", "GETPOSITIONS"}));
}

// Rule: a reply that cannot be read or was not asked for ends the session:
// one message however the server varies its garbage, the connection closed.
TEST(Sitzung, UnreadableOrUnexpectedReplyEndsTheSessionOnce) {
    const std::function<std::string(int)> garbage[] = {
        [](int n) { return "05 x" + std::to_string(n) + ",y"; },
        [](int n) { return "Unsinn " + std::to_string(n); },
        [](int n) { return std::to_string(70 + n % 20) + " WAS"; },
        [](int n) { return "12 " + std::string(std::size_t(n % 40), 'x'); },
    };
    for (const auto& make : garbage) {
        SCOPED_TRACE(make(1));
        TTwinSession t;
        t.ToGame();
        int n = 0;
        t.Reply = [&](const std::string& l) { return l == "GETPOSITIONS" ? make(++n) : AnnaReply(l); };
        for (int i = 0; i < 5; ++i) {
            t.Session.OnTick();
            t.Answer();
        }
        ASSERT_EQ(t.Messages.size(), 1u);
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
        // The session dropped its connection (and the twin with it): more ticks say nothing more.
        EXPECT_EQ(t.Session.Game(), nullptr);
        for (int i = 0; i < 3; ++i)
            t.Session.OnTick();
        EXPECT_EQ(t.Messages.size(), 1u);
    }
}

// Rule: a refused name keeps the connection; another Join on it needs no new
// greeting. A taken name is asked about (KEPT): held for a dropped player
// with a token, it says for how long; an old server's "98" keeps the old text.
TEST(Sitzung, RefusedNicknameKeepsTheConnectionForAnotherJoin) {
    struct TRow {
        const char* Refusal;
        const char* Kept; // the reply to "KEPT Anna"
        std::string Told;
    };
    const std::string taken =
        "Der Spitzname \u201eAnna\u201c ist schon vergeben. Bitte einen anderen w\u00e4hlen.";
    const TRow rows[] = {
        {"51 NICKNAME TAKEN", "55 NO", taken},
        {"51 NICKNAME TAKEN", "98 UNKNOWN-COMMAND", taken},
        {"51 NICKNAME TAKEN", "17 42",
         "Dein Platz wird noch 42 s freigehalten; nur dieses Ger\u00e4t kann ihn zur\u00fcckholen"},
        {"51 INVALID NICKNAME", "",
         "Der Server erlaubt den Spitznamen \u201eAnna\u201c nicht. Bitte einen anderen w\u00e4hlen."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Refusal) + " " + row.Kept);
        TTwinSession t;
        t.Reply = [&](const std::string& l) {
            if (l == "JOIN Anna")
                return std::string(row.Refusal);
            if (l == "KEPT Anna")
                return std::string(row.Kept);
            return l == "JOIN Berta" ? std::string("01 clRed test.bmp") : AnnaReply(l);
        };
        t.Connect();
        TPuttpartie* first = t.Client;
        t.Session.Join("Anna");
        t.Answer();
        t.Answer();
        EXPECT_EQ(t.Session.GetPhase(), *row.Kept ? TPhase::Joining : TPhase::Connected);
        t.Answer();
        EXPECT_EQ(t.Messages, Lines{row.Told});
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Connected);
        ASSERT_EQ(t.Session.Game(), first);
        EXPECT_TRUE(first->IsConnected());
        t.Session.OnTick();
        EXPECT_EQ(t.Take(), Lines{}); // nothing polled while greeted
        t.Session.Join("Anna");
        t.Answer();
        t.Answer();
        EXPECT_EQ(t.Messages.size(), 2u); // told again: it is a new try
        t.Session.Join("Berta");
        EXPECT_EQ(t.Take(), Lines{"JOIN Berta"});
        t.Answer();
        EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
        EXPECT_EQ(t.Client, first);
        EXPECT_EQ(std::count(t.Sent.begin(), t.Sent.end(), "HELLO 1.0"), 1);
        EXPECT_EQ(std::count(t.Sent.begin(), t.Sent.end(), "KEPT Anna"), *row.Kept ? 2 : 0);
        EXPECT_EQ(t.Phases,
                  (std::vector<TPhase>{TPhase::Connected, TPhase::Joining, TPhase::Connected, TPhase::Joining,
                                       TPhase::Connected, TPhase::Joining, TPhase::WaitingRoom}));
    }
}

// The typed address reaches the connection as host and port; a bad one connects nowhere.
TEST(Sitzung, AddressIsReadBeforeConnecting) {
    struct TRow {
        const char* Typed;
        std::string Host;
        std::uint16_t Port;
    };
    const TRow rows[] = {
        {"localhost", "localhost", 4000}, {" 10.0.0.7:3232 ", "10.0.0.7", 3232},
        {"[::1]:5000", "::1", 5000},      {"127.0.0. 1", "", 0},
        {"localhost:99999", "", 0},       {"", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        std::vector<std::pair<std::string, std::uint16_t>> made;
        std::vector<std::string> told;
        TSitzung::TOptions options;
        options.Port = 4000; // --port
        TSitzung session(
            options,
            [&](const std::string& Host, std::uint16_t Port) {
                made.emplace_back(Host, Port);
                return std::make_unique<TPuttpartie>(TClient::TInProcess{}, [](std::string_view) {});
            },
            [] { return std::int64_t(0); });
        session.OnMessage = [&](const std::string& Message) { told.push_back(Message); };
        session.Connect(row.Typed);
        if (row.Host.empty()) {
            EXPECT_TRUE(made.empty());
            EXPECT_EQ(told.size(), 1u);
            EXPECT_EQ(session.GetPhase(), TPhase::Login);
        } else {
            EXPECT_EQ(made, (std::vector<std::pair<std::string, std::uint16_t>>{{row.Host, row.Port}}));
            EXPECT_EQ(told, Lines{});
            EXPECT_EQ(session.GetPhase(), TPhase::Connected);
        }
    }
}

namespace {

// Anna (own) and Bert on the course with a hole; the test sets what the server says.
struct THoleGame {
    TTwinSession T;
    std::string Positions = "05 5,5 5,5";
    std::string Finished = "55 NO";
    std::string Started = "06 YES";
    std::string Shots = "07 0 0";
    std::string CanShoot = "06 YES";

    explicit THoleGame(const char* Course = "loch.bmp") {
        WriteHoleCourse(T.Dir.filePath("loch.bmp"));
        const std::string joined = std::string("01 clRed ") + Course;
        T.Reply = [this, joined](const std::string& l) {
            if (l == "JOIN Anna")
                return joined;
            if (l == "GETPLAYERS")
                return std::string("04 Anna Bert");
            if (l == "GETCOLORS")
                return std::string("03 clRed clBlue");
            if (l == "GETPOSITIONS")
                return Positions;
            if (l == "ISFINISHED")
                return Finished;
            if (l == "ISSTARTED")
                return T.Session.GetPhase() == TPhase::Game ? Started : std::string("55 NO");
            if (l == "GETSHOTS")
                return Shots;
            if (l == "CANSHOOT")
                return CanShoot;
            return AnnaReply(l);
        };
        T.ToGame();
    }
    int Count(const std::string& Line) const { return int(std::count(T.Sent.begin(), T.Sent.end(), Line)); }
};

} // namespace

// Others' balls are holed once they rest on a hole pixel, the own once
// ISFINISHED says so; the round ends with ISSTARTED "55 NO" and the strokes
// read after it, and the next round clears all of it.
TEST(SitzungLoch, BallsDropTheRoundEndsAndTheNextBegins) {
    THoleGame g;
    TTwinSession& t = g.T;
    Play(t, 500);
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_FALSE(t.Session.IsHoled(2));
    t.Take();
    EXPECT_EQ(g.Count("ISFINISHED") + g.Count("ISSTARTED"), 0)
        << "nothing asked while nobody is near the hole";

    // Rolling over the hole: on a hole pixel in one list only.
    g.Positions = "05 5,5 150,100";
    Play(t, 25);
    EXPECT_FALSE(t.Session.IsHoled(2));
    g.Positions = "05 5,5 162,100";
    Play(t, 200);
    EXPECT_FALSE(t.Session.IsHoled(2));
    // Resting there.
    g.Positions = "05 5,5 151,99";
    Play(t, 100);
    EXPECT_FALSE(t.Session.IsHoled(2));
    Play(t, TSitzung::HoleRestMs);
    EXPECT_TRUE(t.Session.IsHoled(2));
    EXPECT_FALSE(t.Session.RoundOver()) << "ISSTARTED still says the round runs";

    // The own ball drops: ISFINISHED while it lies on the hole, then the strokes.
    g.Positions = "05 149,100 151,99";
    g.Finished = "06 YES";
    g.Shots = "07 2 3";
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    EXPECT_TRUE(t.Session.IsHoled(1));
    EXPECT_EQ(t.Session.OwnHoledStrokes(), std::optional<int>(2));

    g.Started = "55 NO";
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    EXPECT_TRUE(t.Session.RoundOver());
    EXPECT_EQ(t.Client->GetPlayer(2).Shots, 3);

    t.Take();
    t.Session.NextRound();
    t.Session.NextRound();
    EXPECT_EQ(t.Take(), Lines{"START"});
    g.Started = "06 YES";
    g.Finished = "55 NO";
    g.Positions = "05 5,5 5,5";
    Play(t, 50);
    EXPECT_FALSE(t.Session.RoundOver());
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_FALSE(t.Session.IsHoled(2));
    EXPECT_EQ(t.Session.OwnHoledStrokes(), std::nullopt);

    // The next round's end, and its start by another player.
    g.Positions = "05 149,100 151,99";
    g.Finished = "06 YES";
    g.Started = "55 NO";
    Play(t, 2 * TSitzung::HolePollTicks * TSitzung::TickMs + 200);
    EXPECT_TRUE(t.Session.RoundOver());
    g.Started = "06 YES";
    g.Finished = "55 NO";
    g.Positions = "05 5,5 5,5";
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    EXPECT_FALSE(t.Session.RoundOver());
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_EQ(t.Messages, Lines{});
}

// Lifted: finished with the ball off the hole. The own player learns it from
// ISFINISHED once the ball rests without the right to shoot; the others are
// known once the round is over, except a newcomer who has no strokes.
TEST(SitzungLoch, LiftedPlayersAreFinishedOffTheHole) {
    THoleGame g;
    TTwinSession& t = g.T;
    g.Positions = "05 40,40 60,60";
    Play(t, 500);
    t.Take();
    EXPECT_EQ(g.Count("ISFINISHED"), 0) << "may shoot: nothing to ask";

    g.CanShoot = "55 NO"; // shot: the ball moves, then lies still
    g.Positions = "05 45,40 60,60";
    Play(t, TSitzung::LiftRestMs - 100);
    t.Take();
    EXPECT_EQ(g.Count("ISFINISHED"), 0) << "it may still be rolling within its pixel";
    Play(t, 100 + 2 * TSitzung::HolePollTicks * TSitzung::TickMs);
    t.Take();
    EXPECT_GE(g.Count("ISFINISHED"), 1);
    EXPECT_FALSE(t.Session.IsLifted(1)) << "ISFINISHED still says no: the ball rolls or waits";

    g.Finished = "06 YES";
    g.Shots = "07 11 3";
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    EXPECT_TRUE(t.Session.IsLifted(1));
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_EQ(t.Session.OwnLiftedStrokes(), std::optional<int>(11));
    EXPECT_EQ(t.Session.OwnHoledStrokes(), std::nullopt);
    EXPECT_FALSE(t.Session.IsLifted(2)) << "Bert may still be playing";

    // Only the own player was out with a ball off the hole; the round ends.
    g.Started = "55 NO";
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    EXPECT_TRUE(t.Session.RoundOver());
    EXPECT_TRUE(t.Session.IsLifted(2));
    g.Shots = "07 11 0"; // a newcomer after the round: no strokes, no lift
    Play(t, 1000);
    EXPECT_FALSE(t.Session.IsLifted(2));
    // A finished player never shoots again: a yes to CANSHOOT (an old server's
    // ISFINISHED says yes always) is no lift.
    g.CanShoot = "06 YES";
    Play(t, 100);
    EXPECT_FALSE(t.Session.IsLifted(1));
    EXPECT_EQ(t.Messages, Lines{});
}

// The end of the round can be read before the own ISFINISHED or the rest
// time of another ball confirm it: the result shows both holed all the same.
TEST(SitzungLoch, RoundOverHolesEveryBallOnTheHole) {
    THoleGame g;
    TTwinSession& t = g.T;
    g.Positions = "05 5,5 151,99";
    Play(t, TSitzung::HoleRestMs + 50); // the other ball rests in the hole: ISSTARTED is polled
    g.Positions = "05 149,100 151,99";
    g.Started = "55 NO";
    g.Finished = "55 NO"; // the confirmation lags behind
    Play(t, TSitzung::HolePollTicks * TSitzung::TickMs + 50);
    ASSERT_TRUE(t.Client->GetRoundOver());
    EXPECT_TRUE(t.Session.IsHoled(1));
    EXPECT_TRUE(t.Session.IsHoled(2));
}

// An old server answers ISFINISHED "06 YES" always and never ends a round: on
// a course without a hole nothing is holed, and neither is asked.
TEST(SitzungLoch, OldServerOnACourseWithoutAHoleShowsNothingHoled) {
    THoleGame g("test.bmp");
    TTwinSession& t = g.T;
    g.Finished = "06 YES";
    g.Positions = "05 150,100 151,99";
    Play(t, 2000);
    t.Take();
    EXPECT_FALSE(t.Session.IsHoled(1));
    EXPECT_FALSE(t.Session.IsHoled(2));
    EXPECT_EQ(t.Session.OwnHoledStrokes(), std::nullopt);
    EXPECT_FALSE(t.Session.RoundOver());
    EXPECT_EQ(g.Count("ISFINISHED") + g.Count("ISSTARTED"), 0);
}

// The most the hole adds: the own ball holed, another on the course, the round running.
TEST(SitzungLoch, RequestsStayUnder90ASecondAtTheHole) {
    THoleGame g;
    TTwinSession& t = g.T;
    g.Positions = "05 149,100 40,40";
    g.Finished = "06 YES";
    Play(t, 500);
    ASSERT_TRUE(t.Session.IsHoled(1));
    t.Take();
    const std::size_t before = t.Sent.size();
    Play(t, 1000);
    t.Take();
    EXPECT_LE(t.Sent.size() - before, 90u);
    EXPECT_GE(g.Count("ISSTARTED"), 4); // the end of the round is still noticed within a fifth of a second
}

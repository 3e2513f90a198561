// The session without a window and without a socket: which requests each
// tick sends, how replies are matched to them, the in-flight bound, and how
// every outstanding request ends.
#include "SitzungFixture.h"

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
        {"lost before Join",
         [](TTwinSession& t) {
             t.Connect();
             t.Client->Drop("weg");
         },
         "Die Verbindung zum Server ist abgebrochen: weg"},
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
        {"lost while joining",
         [](TTwinSession& t) {
             t.Connect();
             t.Session.Join("Anna");
             t.Client->Drop("weg");
         },
         "abgebrochen: weg"},
        {"lost in the waiting room",
         [](TTwinSession& t) {
             t.ToWaitingRoom();
             t.Session.OnTick();
             t.Client->Drop("weg");
         },
         "abgebrochen: weg"},
        {"lost in the game",
         [](TTwinSession& t) {
             t.ToGame();
             t.Session.OnTick();
             t.Client->Drop("weg");
         },
         "abgebrochen: weg"},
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

// Rule: a fault that comes back on every tick is told once and the game goes on.
TEST(Sitzung, RepeatedErrorIsToldOnce) {
    TTwinSession t;
    t.ToGame();
    t.Reply = [](const std::string& l) { return l == "GETPOSITIONS" ? std::string("05 x,y") : AnnaReply(l); };
    for (int i = 0; i < 5; ++i) {
        t.Session.OnTick();
        t.Answer();
    }
    ASSERT_EQ(t.Messages.size(), 1u);
    EXPECT_NE(t.Messages[0].find("Positionsliste"), std::string::npos);
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Game);
}

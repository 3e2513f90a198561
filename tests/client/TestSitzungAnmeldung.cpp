// The session's way into a table: a login connection that went meanwhile,
// the rejoin token, the password of a private table, and a course the server
// names that is no file to read.
#include "TestFifo.h"
#include "TwinSession.h"

#include <gtest/gtest.h>

#include <algorithm>

using TPhase = TSitzung::TPhase;
using Lines = std::vector<std::string>;

namespace {

int Count(const Lines& Sent, const std::string& Line) {
    return int(std::count(Sent.begin(), Sent.end(), Line));
}

const std::string Token = AnnaToken;

} // namespace

// Rule: a login connection that goes before Join (closed for waiting too
// long, or evicted) is not told; Join connects, greets and joins in one go.
// One lost while Join's requests are on their way is tried once more.
TEST(SitzungAnmeldung, LoginConnectionGoneIsMadeAgainOnJoin) {
    for (const bool afterJoin : {false, true}) {
        SCOPED_TRACE(afterJoin ? "lost after Join" : "lost before Join");
        TTwinSession t;
        t.Connect();
        if (afterJoin) {
            t.Session.Join("Anna");
            EXPECT_EQ(t.Take(), Lines{"HELLO 1.0"});
        }
        t.Client->Drop("Der Server hat die Verbindung beendet.");
        EXPECT_EQ(t.Messages, Lines{});
        EXPECT_EQ(t.Session.GetPhase(), afterJoin ? TPhase::Joining : TPhase::Connected);
        t.Session.OnTick();
        if (!afterJoin) {
            EXPECT_EQ(t.Session.Game(), nullptr);
            EXPECT_EQ(t.Made, 1);
            t.Session.Join("Anna");
        }
        EXPECT_EQ(t.Made, 2);
        t.Client->Establish();
        EXPECT_EQ(t.Take(), Lines{"HELLO 1.0"});
        t.Answer();
        EXPECT_EQ(t.Take(), Lines{"JOIN Anna"});
        t.Answer();
        EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
        EXPECT_EQ(t.Messages, Lines{});
    }
}

// Rule: the token taken after every JOIN goes with the next JOIN of that
// nickname to that server, and nowhere else.
TEST(SitzungAnmeldung, TokenGoesWithTheNextJoinOfThatNameOnThatServer) {
    TTwinSession t;
    t.ToWaitingRoom();
    EXPECT_EQ(t.Sent, (Lines{"HELLO 1.0", "JOIN Anna", "GETTOKEN", "SUBSCRIBE"}));
    EXPECT_EQ(t.Session.TokenFor("Anna"), Token);
    t.Client->Drop("weg");
    t.Session.CancelReconnect();
    t.Messages.clear();
    struct TRow {
        const char* Address;
        const char* Nickname;
        std::string Join;
    };
    const TRow rows[] = {
        {"127.0.0.1", "Anna", "JOIN Anna " + Token},
        {"127.0.0.1", "Berta", "JOIN Berta"},
        {"127.0.0.1:4000", "Anna", "JOIN Anna"},
        {"localhost", "Anna", "JOIN Anna"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Address) + " " + row.Nickname);
        t.Session.Connect(row.Address);
        t.Client->Establish();
        t.Session.Join(row.Nickname);
        t.Answer();
        t.Take();
        EXPECT_EQ(t.Sent.back(), row.Join);
        t.Session.Leave();
        t.Session.OnTick();
    }
    EXPECT_EQ(t.Messages, Lines{});
}

// An old server answers GETTOKEN "98", and one that kept the player no longer
// reads a JOIN with a token as a bad name: the session joins by name alone
// and says the ball starts afresh. A wrong or stale token ("51 NICKNAME
// TAKEN") is told like a taken name.
TEST(SitzungAnmeldung, OldServerGetsTheNameAlone) {
    {
        TTwinSession t;
        t.Reply = [](const std::string& l) {
            return l == "GETTOKEN" ? std::string("98 UNKNOWN-COMMAND") : AnnaReply(l);
        };
        t.ToWaitingRoom();
        EXPECT_EQ(t.Session.TokenFor("Anna"), "");
        EXPECT_EQ(t.Messages, Lines{});
    }
    for (const std::string refusal : {"51 INVALID NICKNAME", "51 NICKNAME TAKEN"}) {
        SCOPED_TRACE(refusal);
        TTwinSession t;
        t.ToWaitingRoom();
        t.Session.Leave();
        t.Reply = [&](const std::string& l) {
            if (l == "JOIN Anna " + Token)
                return refusal;
            return l == "GETTOKEN" ? std::string("98 UNKNOWN-COMMAND") : AnnaReply(l);
        };
        t.Connect();
        t.Session.Join("Anna");
        for (int i = 0; i < 4; ++i)
            t.Answer();
        t.Take();
        const bool old = refusal == "51 INVALID NICKNAME";
        EXPECT_EQ(Count(t.Sent, "JOIN Anna " + Token), 1);
        EXPECT_EQ(Count(t.Sent, "JOIN Anna"), old ? 2 : 1);
        EXPECT_EQ(t.Session.GetPhase(), old ? TPhase::WaitingRoom : TPhase::Connected);
        EXPECT_EQ(t.Session.TokenFor("Anna"), old ? "" : Token);
        ASSERT_EQ(t.Messages.size(), 1u);
        if (old) {
            EXPECT_EQ(t.Messages[0].rfind("Neu auf dem Platz: Die Schonfrist war vorbei", 0), 0u)
                << t.Messages[0];
        }
    }
}

// Rule: a token the server no longer knows is told apart by STATUS: a server
// younger than its grace period (or than the time since the connection was
// lost) was restarted; otherwise the grace period ran out, and an older
// server without STATUS is told as before.
TEST(SitzungAnmeldung, ARestartedServerIsToldFromTheGracePeriod) {
    const struct {
        const char* Status;
        const char* Says;
    } cases[] = {
        {"16 tables=1 uptime=3 grace=120", "Der Server wurde neu gestartet"},
        {"16 uptime=500 grace=120", "Neu auf dem Platz: Die Schonfrist war vorbei"},
        {"98 UNKNOWN-COMMAND", "Neu auf dem Platz: Die Schonfrist war vorbei"},
        {"16 database=ok", "Neu auf dem Platz: Die Schonfrist war vorbei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        TTwinSession t;
        t.ToWaitingRoom();
        t.Session.Leave();
        t.Reply = [&](const std::string& l) {
            if (l == "JOIN Anna " + Token)
                return std::string("51 INVALID NICKNAME");
            if (l == "STATUS")
                return std::string(c.Status);
            return l == "GETTOKEN" ? std::string("98 UNKNOWN-COMMAND") : AnnaReply(l);
        };
        t.Connect();
        t.Session.Join("Anna");
        for (int i = 0; i < 5; ++i)
            t.Answer();
        t.Take();
        EXPECT_EQ(Count(t.Sent, "STATUS"), 1);
        EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
        ASSERT_EQ(t.Messages.size(), 1u);
        EXPECT_EQ(t.Messages[0].rfind(c.Says, 0), 0u) << t.Messages[0];
    }
}

namespace {

// A private table: "Sesam" opens it. A PASSWORD counts on its connection only.
struct TPrivateTable {
    std::string Secret = "Sesam";
    bool Open = false;

    std::string operator()(const std::string& Line) {
        if (Line == "HELLO 1.0")
            Open = false;
        if (Line.rfind("PASSWORD ", 0) == 0) {
            Open = Line == "PASSWORD " + Secret;
            return Open ? "00 OK" : "51 WRONG PASSWORD";
        }
        if (Line.rfind("JOIN ", 0) == 0 && !Open)
            return "51 PASSWORD REQUIRED";
        return AnnaReply(Line);
    }
};

void JoinAnna(TTwinSession& T) {
    T.Connect();
    T.Session.Join("Anna");
    T.Answer(); // HELLO
    T.Answer(); // PASSWORD and JOIN
}

} // namespace

// Rule: the session asks for the password when the server wants one, sends
// PASSWORD and JOIN, asks again saying it was wrong, and a cancelled prompt
// leaves the connection ready for Join. The password is never in a message.
TEST(SitzungAnmeldung, PasswordIsAskedForAndSentBeforeJoin) {
    TTwinSession t;
    TPrivateTable table;
    t.Reply = [&](const std::string& l) { return table(l); };
    JoinAnna(t);
    EXPECT_EQ(t.Asked, std::vector<bool>{false});
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Joining);
    EXPECT_TRUE(t.Session.AwaitingPassword());
    t.Now += 60000; // the user takes their time: nothing is outstanding
    t.Session.OnTick();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Joining);

    t.Take();
    t.Session.GivePassword("Sesan", false);
    EXPECT_EQ(t.Take(), (Lines{"PASSWORD Sesan", "JOIN Anna"}));
    t.Answer();
    EXPECT_EQ(t.Asked, (std::vector<bool>{false, true}));
    t.Session.CancelPassword();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Connected);
    t.Session.Join("Anna");
    t.Answer();
    EXPECT_EQ(t.Asked, (std::vector<bool>{false, true, false}));

    t.Session.GivePassword("Sesam", false);
    t.Answer();
    t.Answer(); // GETTOKEN
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Passwords->Kept.size(), 0u) << "kept only when ticked";
    EXPECT_EQ(t.Messages, Lines{});

    // Known for the rest of this run: the next connection sends it unasked.
    t.Session.Leave();
    t.Take();
    JoinAnna(t);
    t.Take();
    EXPECT_EQ(Count(t.Sent, "PASSWORD Sesam"), 2);
    EXPECT_EQ(Count(t.Sent, "JOIN Anna " + Token), 1);
    EXPECT_EQ(t.Asked.size(), 3u);
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
}

// Rule: a ticked password is kept once the server accepts it, sent unasked by
// the next session, and forgotten when the server refuses it.
TEST(SitzungAnmeldung, TickedPasswordIsKeptUntilRefused) {
    auto kept = std::make_shared<TMemoryPasswords>();
    {
        TTwinSession t(kept);
        TPrivateTable table;
        t.Reply = [&](const std::string& l) { return table(l); };
        JoinAnna(t);
        t.Session.GivePassword("Sesan", true);
        t.Answer();
        EXPECT_EQ(kept->Kept.size(), 0u) << "a refused password is not kept";
        t.Session.GivePassword("Sesam", true);
        t.Answer();
        EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
        EXPECT_EQ(kept->Kept, (std::map<std::string, std::string>{{"127.0.0.1:3000", "Sesam"}}));
    }
    {
        TTwinSession t(kept);
        TPrivateTable table;
        t.Reply = [&](const std::string& l) { return table(l); };
        JoinAnna(t);
        EXPECT_EQ(t.Asked, std::vector<bool>{});
        EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
        EXPECT_EQ(Count(t.Sent, "PASSWORD Sesam"), 1);
    }
    {
        TTwinSession t(kept);
        TPrivateTable table;
        table.Secret = "Neu";
        t.Reply = [&](const std::string& l) { return table(l); };
        JoinAnna(t);
        EXPECT_EQ(t.Asked, std::vector<bool>{true});
        EXPECT_EQ(kept->Kept.size(), 0u);
    }
}

// A spectator at a private table is asked for the password too; it goes
// before GETMAP and SUBSCRIBE.
TEST(SitzungAnmeldung, SpectatorAtAPrivateTableGivesThePassword) {
    TTwinSession t;
    bool open = false;
    t.Reply = [&](const std::string& l) {
        if (l == "HELLO 1.0")
            return std::string("00 OK");
        if (l == "PASSWORD Sesam") {
            open = true;
            return std::string("00 OK");
        }
        if (l == "GETMAP")
            return std::string("02 test.bmp");
        if (l.rfind("SUBSCRIBE", 0) == 0)
            return std::string(open ? "13 0" : "60 PASSWORD REQUIRED");
        return AnnaReply(l);
    };
    t.Connect();
    t.Session.Watch("Zoe");
    t.Answer();
    t.Answer();
    EXPECT_EQ(t.Asked, std::vector<bool>{false});
    t.Take();
    t.Session.GivePassword("Sesam", false);
    EXPECT_EQ(t.Take(), (Lines{"PASSWORD Sesam", "GETMAP", "SUBSCRIBE Zoe"}));
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Watching);
    EXPECT_EQ(t.Messages, Lines{});
}

// Rule: a course the server names that is a FIFO is refused at once: one
// message, back to the login panel, and nothing waits for a writer.
TEST(SitzungAnmeldung, CourseThatIsAFifoIsRefusedWithoutWaiting) {
    TTwinSession t;
    TFifo fifo(t.Dir.filePath("rohr.bmp"));
    ASSERT_TRUE(fifo.Made());
    t.Reply = [](const std::string& l) {
        return l == "JOIN Anna" ? std::string("01 clRed rohr.bmp") : AnnaReply(l);
    };
    t.Connect();
    t.Session.Join("Anna");
    t.Answer();
    t.Answer();
    EXPECT_FALSE(fifo.Rescued());
    ASSERT_EQ(t.Messages.size(), 1u);
    EXPECT_NE(t.Messages[0].find("rohr.bmp"), std::string::npos) << t.Messages[0];
    EXPECT_NE(t.Messages[0].find("keine gew\u00f6hnliche Datei"), std::string::npos) << t.Messages[0];
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
}

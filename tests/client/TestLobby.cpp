// The lobby: the table list read once into values, the session's way from
// Anmelden through the list to a table (open, private, new), back to the
// list when a table closes, and what moderation makes the session tell.
#include "TwinSession.h"
#include "U_Platzschein.h"
#include "U_Tischliste.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using TPhase = TSitzung::TPhase;
using Lines = std::vector<std::string>;

TEST(Tischliste, ReadsWellFormedListsOnly) {
    const auto read = Tischliste::ParseTables("main,3,1,2/9,open a-b_9,0,0,0/0,private");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    const TTischEintrag& main = (*read)[0];
    EXPECT_EQ(main.Name, "main");
    EXPECT_EQ(main.Players, 3);
    EXPECT_EQ(main.Spectators, 1);
    EXPECT_EQ(main.Hole, 2);
    EXPECT_EQ(main.Holes, 9);
    EXPECT_FALSE(main.Private);
    EXPECT_TRUE((*read)[1].Private);
    EXPECT_EQ(Tischliste::ParseTables("")->size(), 0u);
    // A fleet names another server's table with where it is.
    const auto fleet =
        Tischliste::ParseTables("main,0,0,1/1,open main@10.0.0.2:3001,2,0,1/1,open x@[::1]:9,0,0,1/1,open");
    ASSERT_TRUE(fleet);
    ASSERT_EQ(fleet->size(), 3u);
    EXPECT_EQ((*fleet)[0].Server, "");
    EXPECT_EQ((*fleet)[1].Name, "main");
    EXPECT_EQ((*fleet)[1].Server, "10.0.0.2:3001");
    EXPECT_EQ((*fleet)[2].Server, "[::1]:9");

    for (const char* bad : {
             " main,3,1,2/9,open",                            // a leading space
             "main,3,1,2/9,open ",                            // a trailing space
             "main,3,1,2/9,open  abends,0,0,1/1,open",        // an empty entry
             "main,3,1,2/9",                                  // a field short
             "main,3,1,2/9,open,x",                           // a field over
             "ma in,3,1,2/9,open",                            // the name split
             "abcdefghijklmnopqrstu,0,0,1/1,open",            // 21 characters
             "m\xe4in,0,0,1/1,open",                          // outside the name's letters
             "main,-1,0,1/1,open",                            // a negative count
             "main,3,1,10/9,open",                            // past the last hole
             "main,3,1,2-9,open",                             // no hole/holes
             "main,99999999999,1,2/9,open",                   // beyond an int
             "main,3,1,2/9,public",                           // neither open nor private
             "main,3,1,2/9,open abends,1,1,1/1,open extra,1", // one bad entry spoils the list
             "main@,0,0,1/1,open",
             "main@host,0,0,1/1,open",
             "main@host:0,0,0,1/1,open",
             "main@h_st:1,0,0,1/1,open",
             "@h:1,0,0,1/1,open",
             "main@[::1:1,0,0,1/1,open",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Tischliste::ParseTables(bad));
    }

    const auto elsewhere = Tischliste::ParseElsewhere("ELSEWHERE [::1]:3001 abends");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->Server, "[::1]:3001");
    EXPECT_EQ(elsewhere->Table, "abends");
    for (const char* bad :
         {"ELSEWHERE", "ELSEWHERE h:1", "ELSEWHERE h:1 ", "ELSEWHERE h:1 a b", "ELSEWHERE h a",
          "ELSEWHERE h:0 a", "ELSEWHERE  h:1 a", "ELSEWHEREh:1 a", "SOMEWHERE h:1 a"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Tischliste::ParseElsewhere(bad));
    }

    EXPECT_EQ(Tischliste::ParseCourseSets("standard profi"), (std::vector<std::string>{"standard", "profi"}));
    EXPECT_FALSE(Tischliste::ParseCourseSets("a\x01"));
    EXPECT_FALSE(Tischliste::ParseCourseSets("a  b"));
}

namespace {

// A server of three tables for the twin: "abends" open, "geheim" private
// with the password "Sesam"; each connection starts at the default table.
struct TTableServer {
    const int* Made = nullptr; // the session's connections: a new one starts afresh
    int SeenMade = 0;
    std::string Table = "main";
    bool PasswordGiven = false;
    std::map<std::string, std::string> Secrets = {{"main", ""}, {"abends", ""}, {"geheim", "Sesam"}};

    bool Sealed() const { return !Secrets.at(Table).empty() && !PasswordGiven; }

    // The default table first, then by name.
    std::string List() const {
        std::string list = "13 main,1,0,1/1,open";
        for (const auto& [name, secret] : Secrets)
            if (name != "main")
                list += " " + name + ",1,0,1/1," + (secret.empty() ? "open" : "private");
        return list;
    }

    std::string operator()(const std::string& Line) {
        if (*Made != SeenMade) {
            SeenMade = *Made;
            Table = "main";
            PasswordGiven = false;
        }
        const std::size_t space = Line.find(' ');
        const std::string command = Line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Line.substr(space + 1);
        if (command == "TABLES")
            return List();
        if (command == "COURSES")
            return "15 standard profi";
        if (command == "TABLE") {
            if (!Secrets.count(rest))
                return "51 NO SUCH TABLE";
            Table = rest;
            PasswordGiven = false;
            return "00 OK";
        }
        if (command == "NEWTABLE") {
            const std::size_t at = rest.find(' ');
            const std::string name = rest.substr(0, at);
            if (Secrets.count(name))
                return "51 TABLE EXISTS";
            const std::size_t pw = at == std::string::npos ? std::string::npos : rest.find(' ', at + 1);
            Secrets[name] = pw == std::string::npos ? "" : rest.substr(pw + 1);
            Table = name;
            PasswordGiven = false;
            return "00 OK";
        }
        if (command == "PASSWORD") {
            PasswordGiven = rest == Secrets.at(Table);
            return PasswordGiven ? "00 OK" : "51 WRONG PASSWORD";
        }
        if (Sealed() && command != "HELLO")
            return command == "SUBSCRIBE" ? "60 PASSWORD REQUIRED" : "51 PASSWORD REQUIRED";
        if (command == "GETMAP")
            return "02 test.bmp";
        if (Line == "SUBSCRIBE Zoe")
            return "13 0";
        return AnnaReply(Line);
    }
};

struct TLobbyTwin : TTwinSession {
    TTableServer Server;
    TLobbyTwin() : TTwinSession(std::make_shared<TMemoryPasswords>(), true) {
        Server.Made = &Made;
        Reply = [this](const std::string& Line) { return Server(Line); };
    }
    // Anmelden on a server with tables: greeted, the list and the course sets read.
    void ToLobby() {
        Connect();
        EXPECT_EQ(Take(), Lines{"HELLO 1.0"});
        Answer();
        EXPECT_EQ(Take(), Lines{"TABLES"});
        Answer();
        EXPECT_EQ(Take(), Lines{"COURSES"});
        Answer();
        ASSERT_EQ(Session.GetPhase(), TPhase::Lobby);
    }
    // Answers until nothing more is sent.
    void AnswerAll() {
        for (int i = 0; i < 10 && !Wire.empty(); ++i)
            Answer();
    }
};

} // namespace

// Rule: a server without tables answers TABLES "98": the session stays in
// phase Connected and Join goes on as ever (no second greeting, no TABLE).
TEST(Lobby, OldServerGoesStraightOnToTheWaitingRoom) {
    TTwinSession t(std::make_shared<TMemoryPasswords>(), true);
    t.Connect();
    EXPECT_EQ(t.Take(), Lines{"HELLO 1.0"});
    t.Answer();
    EXPECT_EQ(t.Take(), Lines{"TABLES"});
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Connected);
    t.Now += TSitzung::LobbyRefreshMs;
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), Lines{}) << "no list to refresh";
    t.Session.Join("Anna");
    EXPECT_EQ(t.Take(), Lines{"JOIN Anna"});
    t.Answer();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Session.TableName(), "");
    EXPECT_EQ(std::count(t.Phases.begin(), t.Phases.end(), TPhase::Lobby), 0);
    EXPECT_EQ(t.Messages, Lines{});
}

TEST(Lobby, ListsTablesRefreshesAndJoinsTheChosenOne) {
    TLobbyTwin t;
    t.ToLobby();
    ASSERT_EQ(t.Session.Tables().size(), 3u);
    EXPECT_EQ(t.Session.Tables()[2].Name, "geheim");
    EXPECT_TRUE(t.Session.Tables()[2].Private);
    EXPECT_EQ(t.Session.CourseSets(), (Lines{"standard", "profi"}));
    // The list is read again while the lobby shows, not on every tick.
    t.Now += TSitzung::LobbyRefreshMs - TSitzung::TickMs;
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), Lines{});
    t.Now += TSitzung::TickMs;
    t.Session.OnTick();
    EXPECT_EQ(t.Take(), Lines{"TABLES"});
    t.Server.Secrets["spaet"] = "";
    t.Answer();
    EXPECT_EQ(t.Session.Tables().size(), 4u);

    t.Session.EnterTable("abends", "Anna", false);
    EXPECT_EQ(t.Take(), Lines{"TABLE abends"});
    t.Answer();
    EXPECT_EQ(t.Take(), Lines{"JOIN Anna"});
    t.AnswerAll();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Session.TableName(), "abends");
    // The default table needs no TABLE: the connection is there already.
    TLobbyTwin d;
    d.ToLobby();
    d.Session.EnterTable("main", "Anna", false);
    EXPECT_EQ(d.Take(), Lines{"JOIN Anna"});
    EXPECT_EQ(t.Messages, Lines{});
}

// Rule: a private table is entered as a private server is, with the prompt
// the window already has; its password is kept under the table, apart from
// the server's own. A spectator gets there the same way (GETMAP refused first).
TEST(Lobby, PrivateTableAsksForItsOwnPassword) {
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watch" : "join");
        TLobbyTwin t;
        t.ToLobby();
        t.Session.EnterTable("geheim", watch ? "Zoe" : "Anna", watch);
        t.AnswerAll();
        ASSERT_EQ(t.Asked, std::vector<bool>{false});
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Joining);
        t.Session.GivePassword("Falsch", false);
        t.AnswerAll();
        ASSERT_EQ(t.Asked, (std::vector<bool>{false, true}));
        t.Session.GivePassword("Sesam", true);
        t.AnswerAll();
        EXPECT_EQ(t.Session.GetPhase(), watch ? TPhase::Watching : TPhase::WaitingRoom);
        EXPECT_EQ(t.Session.TableName(), "geheim");
        EXPECT_EQ(t.Passwords->Kept,
                  (std::map<std::string, std::string>{{"127.0.0.1:3000 geheim", "Sesam"}}));
        EXPECT_EQ(t.Messages, Lines{});
        const Lines tail = watch ? Lines{"PASSWORD Sesam", "GETMAP", "SUBSCRIBE Zoe"}
                                 : Lines{"PASSWORD Sesam", "JOIN Anna", "GETTOKEN", "SUBSCRIBE"};
        ASSERT_GE(t.Sent.size(), tail.size());
        EXPECT_EQ(Lines(t.Sent.end() - std::ptrdiff_t(tail.size()), t.Sent.end()), tail);
    }
    // Cancelled: back to the list, where another table may be chosen.
    TLobbyTwin t;
    t.ToLobby();
    t.Session.EnterTable("geheim", "Anna", false);
    t.AnswerAll();
    t.Session.CancelPassword();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Lobby);
    t.Session.EnterTable("abends", "Anna", false);
    t.AnswerAll();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Session.TableName(), "abends");
}

TEST(Lobby, NewTableIsCreatedAndEnteredWithItsPassword) {
    TLobbyTwin t;
    t.ToLobby();
    t.Session.CreateTable("nacht", "profi", "Mond", "Anna");
    EXPECT_EQ(t.Take(), Lines{"NEWTABLE nacht profi Mond"});
    t.Answer();
    EXPECT_EQ(t.Take(), (Lines{"PASSWORD Mond", "JOIN Anna"}));
    t.AnswerAll();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Session.TableName(), "nacht");
    EXPECT_EQ(t.Asked, std::vector<bool>{});

    // The server's first set and no password: the bare name.
    TLobbyTwin o;
    o.ToLobby();
    o.Session.CreateTable("frueh", "", "", "Anna");
    EXPECT_EQ(o.Take(), Lines{"NEWTABLE frueh"});
    o.Session.Leave();
    TLobbyTwin p;
    p.ToLobby();
    p.Session.CreateTable("frueh", "", "x", "Anna");
    EXPECT_EQ(p.Take(), Lines{"NEWTABLE frueh - x"});
}

// Rule: a name or password that cannot go out is told and nothing is sent;
// a refused TABLE or NEWTABLE is told, and the list is read again.
TEST(Lobby, RefusedTablesAreToldAndTheListReadAgain) {
    struct TRow {
        const char* What;
        std::function<void(TSitzung&)> Press;
        Lines Sent;
        std::string Message;
    };
    const TRow rows[] = {
        {"bad name",
         [](TSitzung& s) { s.CreateTable("zu lang und mit Leerzeichen", "", "", "Anna"); },
         {},
         "Ein Tischname hat 1 bis 20 Zeichen: Buchstaben A bis Z, Ziffern, - und _."},
        {"bad password",
         [](TSitzung& s) { s.CreateTable("ok", "", "a\x01", "Anna"); },
         {},
         "Das Passwort darf höchstens 200 Zeichen lang sein und keine Steuerzeichen enthalten."},
        {"taken",
         [](TSitzung& s) { s.CreateTable("abends", "", "", "Anna"); },
         {"NEWTABLE abends", "TABLES"},
         "Einen Tisch mit diesem Namen gibt es schon."},
        {"gone",
         [](TSitzung& s) { s.EnterTable("weg", "Anna", false); },
         {"TABLE weg", "TABLES"},
         "Diesen Tisch gibt es nicht mehr."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        TLobbyTwin t;
        t.ToLobby();
        row.Press(t.Session);
        t.Answer();
        t.Answer();
        t.Take();
        EXPECT_EQ(Lines(t.Sent.begin() + 3, t.Sent.end()), row.Sent);
        EXPECT_EQ(t.Messages, Lines{row.Message});
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Lobby);
    }
}

// Rule: "40 TABLE CLOSED" answers no request; the player is told and is back
// in the lobby, on a fresh connection whose list is read anew.
TEST(Lobby, ClosedTableGoesBackToTheLobby) {
    TLobbyTwin t;
    t.ToLobby();
    t.Session.EnterTable("abends", "Anna", false);
    t.AnswerAll();
    t.Session.Start();
    t.Answer();
    ASSERT_EQ(t.Session.GetPhase(), TPhase::Game);
    t.Session.OnTick(); // requests outstanding when the line comes
    t.Take();
    t.Client->Receive("40 TABLE CLOSED\r\n");
    EXPECT_EQ(t.Messages,
              Lines{"Der Tisch „abends“ wurde geschlossen. Du bist zurück in der Übersicht der Tische."});
    EXPECT_EQ(t.Made, 2);
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Connected);
    t.Client->Establish();
    t.AnswerAll();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Lobby);
    EXPECT_EQ(t.Session.Tables().size(), 3u);
    EXPECT_EQ(t.Messages.size(), 1u);
}

namespace {

// Rejoin tokens kept in a file of the test's own, made before the session.
struct TTokenFile {
    QTemporaryDir TokenDir;
    std::shared_ptr<TPlatzschein> Tokens =
        std::make_shared<TPlatzschein>(TokenDir.filePath(QStringLiteral("Platzscheine.conf")));
};

// The server a fleet's table is on: it holds "abends".
std::string OtherServer(const std::string& Line) {
    if (Line == "TABLES")
        return "13 main,0,0,1/1,open abends,1,0,1/1,open";
    if (Line == "COURSES")
        return "15 standard";
    if (Line == "TABLE abends")
        return "00 OK";
    if (Line == "GETMAP")
        return "02 test.bmp";
    if (Line == "SUBSCRIBE Zoe")
        return "13 0";
    return AnnaReply(Line);
}

// Two servers of a fleet for the twin: the lobby's (127.0.0.1:3000) lists
// "abends" of 10.0.0.2:3001 and says ELSEWHERE for it; Target answers for the other.
struct TFleetTwin : TTokenFile, TTwinSession {
    static constexpr const char* Other = "10.0.0.2:3001";
    std::function<std::string(const std::string&)> Target = OtherServer;
    int Moves = 0; // OnServer

    TFleetTwin() : TTwinSession(std::make_shared<TMemoryPasswords>(), true, Tokens) {
        Reply = [this](const std::string& Line) {
            if (Opened.back() != "127.0.0.1:3000")
                return Target(Line);
            if (Line == "TABLES")
                return std::string("13 main,1,0,1/1,open abends@") + Other + ",1,0,1/1,open";
            if (Line == "COURSES")
                return std::string("15 standard");
            if (Line == std::string("TABLE abends@") + Other)
                return std::string("09 ELSEWHERE ") + Other + " abends";
            return AnnaReply(Line);
        };
        Session.OnServer = [this] { ++Moves; };
    }
    void ToLobby() {
        Connect();
        for (int i = 0; i < 3; ++i)
            Answer(); // HELLO, TABLES, COURSES
        ASSERT_EQ(Session.GetPhase(), TPhase::Lobby);
    }
    void AnswerAll() {
        for (int i = 0; i < 10 && !Wire.empty(); ++i)
            Answer();
    }
};

} // namespace

// Rule: a table of another server of the fleet is listed with where it is;
// entering it follows "09 ELSEWHERE" there with the same nickname and that
// server's token (not the lobby server's), in one press.
TEST(Fleet, EnteringAnotherServersTableFollowsItThere) {
    TFleetTwin t;
    // Tokens are kept per server: the lobby's server has one of its own for the name.
    std::string ownToken = AnnaToken;
    ownToken.back() = 'X';
    t.Tokens->Save("127.0.0.1:3000", "Anna", ownToken);
    t.Tokens->Save(TFleetTwin::Other, "Anna", AnnaToken);
    t.ToLobby();
    ASSERT_EQ(t.Session.Tables().size(), 2u);
    EXPECT_EQ(t.Session.Tables()[1].Server, TFleetTwin::Other);
    t.Session.EnterTable(std::string("abends@") + TFleetTwin::Other, "Anna", false);
    EXPECT_EQ(t.Take(), Lines{std::string("TABLE abends@") + TFleetTwin::Other});
    t.Answer();
    EXPECT_EQ(t.Opened, (Lines{"127.0.0.1:3000", TFleetTwin::Other}));
    EXPECT_EQ(t.Session.Address(), TFleetTwin::Other);
    EXPECT_EQ(t.Moves, 1);
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Joining) << "no lobby, no login in between";
    t.Client->Establish();
    EXPECT_EQ(t.Take(), Lines{"HELLO 1.0"});
    t.Answer();
    EXPECT_EQ(t.Take(), (Lines{"TABLES", "TABLE abends"}));
    t.AnswerAll();
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Session.TableName(), "abends");
    EXPECT_EQ(t.Session.TokenFor("Anna"), AnnaToken);
    EXPECT_NE(std::find(t.Sent.begin(), t.Sent.end(), std::string("JOIN Anna ") + AnnaToken), t.Sent.end());
    EXPECT_EQ(t.Messages, Lines{});
    EXPECT_EQ(t.Made, 2);

    // Zuschauen follows the same way.
    TFleetTwin w;
    w.ToLobby();
    w.Session.EnterTable(std::string("abends@") + TFleetTwin::Other, "Zoe", true);
    w.Answer();
    w.Client->Establish();
    w.AnswerAll();
    EXPECT_EQ(w.Session.GetPhase(), TPhase::Watching);
    EXPECT_EQ(w.Session.Address(), TFleetTwin::Other);
    EXPECT_NE(std::find(w.Sent.begin(), w.Sent.end(), "TABLE abends"), w.Sent.end());
    EXPECT_EQ(Lines(w.Sent.end() - 2, w.Sent.end()), (Lines{"GETMAP", "SUBSCRIBE Zoe"}));
}

// Rule: until the table is reached, a target that cannot be reached, refuses
// or points on once more is told, and the session is back in the lobby it
// came from: one follow per press, never a loop. A refusal that leaves the
// target greeted (the nickname) leaves it in the target's own lobby.
TEST(Fleet, ABadTargetIsToldAndTheLobbyComesBack) {
    struct TRow {
        const char* What;
        std::function<std::string(const std::string&)> Target; // empty: the twin's
        std::function<void(TFleetTwin&)> Then;                 // after the ELSEWHERE
        std::string Message;
        std::string EndsAt; // the server the session ends at
    };
    const auto replies = [](std::map<std::string, std::string> Special) {
        return [Special](const std::string& Line) {
            const auto it = Special.find(Line);
            return it != Special.end() ? it->second : OtherServer(Line);
        };
    };
    const TRow rows[] = {
        {"unreachable",
         {},
         [](TFleetTwin& T) { T.Client->Drop("Verbindung abgelehnt."); },
         "Der Tisch „abends“ ist auf dem Server 10.0.0.2:3001, der nicht erreichbar ist: Verbindung "
         "abgelehnt.",
         "127.0.0.1:3000"},
        {"silent",
         {},
         [](TFleetTwin& T) {
             T.Now += 5000;
             T.Session.OnTick();
         },
         "Der Tisch „abends“ ist auf dem Server 10.0.0.2:3001, doch dort ging es nicht weiter: Der Server "
         "hat "
         "nicht innerhalb von 5 Sekunden geantwortet, die Verbindung wurde getrennt.",
         "127.0.0.1:3000"},
        {"points on", replies({{"TABLE abends", "09 ELSEWHERE 10.0.0.3:3002 abends"}}),
         [](TFleetTwin& T) {
             T.Client->Establish();
             T.AnswerAll();
         },
         "Der Tisch „abends“ ist auch auf dem Server 10.0.0.3:3002 nicht: der verweist weiter. Wähle ihn "
         "noch "
         "einmal.",
         "127.0.0.1:3000"},
        {"other version", replies({{"HELLO 1.0", "ERROR-2.0"}}),
         [](TFleetTwin& T) {
             T.Client->Establish();
             T.AnswerAll();
         },
         "Der Tisch „abends“ ist auf dem Server 10.0.0.2:3001, doch dort ging es nicht weiter: Der Server "
         "spricht eine andere Protokollversion (2.0).",
         "127.0.0.1:3000"},
        {"nickname taken", replies({{"JOIN Anna", "51 NICKNAME TAKEN"}}),
         [](TFleetTwin& T) {
             T.Client->Establish();
             T.AnswerAll();
         },
         "Der Spitzname „Anna“ ist schon vergeben. Bitte einen anderen wählen.", TFleetTwin::Other},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        TFleetTwin t;
        if (row.Target)
            t.Target = row.Target;
        t.ToLobby();
        t.Session.EnterTable(std::string("abends@") + TFleetTwin::Other, "Anna", false);
        t.Answer();
        row.Then(t);
        EXPECT_EQ(t.Messages, Lines{row.Message});
        EXPECT_EQ(t.Session.Address(), row.EndsAt);
        EXPECT_LE(t.Made, 3) << "followed at most once";
        if (row.EndsAt != TFleetTwin::Other) {
            EXPECT_EQ(t.Opened.back(), "127.0.0.1:3000");
            t.Client->Establish();
            t.AnswerAll();
        }
        EXPECT_EQ(t.Session.GetPhase(), TPhase::Lobby);
        EXPECT_EQ(t.Session.Tables().size(), 2u);
    }
    // An ELSEWHERE that cannot be read is an answer the session does not expect.
    TFleetTwin t;
    t.ToLobby();
    t.Session.EnterTable(std::string("abends@") + TFleetTwin::Other, "Anna", false);
    t.Client->Receive("09 ELSEWHERE 10.0.0.2 abends\r\n");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
    EXPECT_EQ(t.Made, 1);
    ASSERT_EQ(t.Messages.size(), 1u);
    EXPECT_EQ(t.Messages[0].rfind("Unerwartete Antwort des Servers", 0), 0u) << t.Messages[0];
}

// Rule: a kick or a ban is told in words and ends the session, wherever the
// line comes among the replies; the connection's loss after it is not told again.
TEST(Moderation, KickAndBanAreToldAndEndTheSession) {
    const struct {
        const char* Line;
        const char* Message;
    } rows[] = {
        {"61 KICKED Spam im Chat", "Du wurdest vom Server hinausgeworfen: Spam im Chat"},
        {"61 KICKED", "Du wurdest vom Server hinausgeworfen."},
        {"51 BANNED", "Der Server hat dich gesperrt: von dieser Adresse kann zurzeit niemand mitspielen."},
    };
    for (const auto& row : rows) {
        for (const bool inGame : {false, true}) {
            SCOPED_TRACE(std::string(row.Line) + (inGame ? " in the game" : " at HELLO"));
            TTwinSession t;
            if (inGame) {
                t.ToGame();
                t.Session.OnTick();
            } else {
                t.Connect();
                t.Session.Join("Anna");
            }
            ASSERT_GT(t.Client->GetOutstanding(), 0u);
            t.Client->Receive(std::string(row.Line) + "\r\n");
            EXPECT_EQ(t.Messages, Lines{row.Message});
            EXPECT_EQ(t.Session.GetPhase(), TPhase::Login);
            t.Client->Drop("Der Server hat die Verbindung beendet.");
            EXPECT_EQ(t.Messages.size(), 1u);
        }
    }
}

// A muted player's CHAT is refused in words in the chat, and the session goes on.
TEST(Moderation, MutedChatIsToldInTheChat) {
    TTwinSession t;
    t.Reply = [](const std::string& l) { return l.rfind("CHAT ", 0) == 0 ? "51 MUTED" : AnnaReply(l); };
    t.ToWaitingRoom();
    ASSERT_TRUE(t.Session.Chat("Hallo"));
    t.Answer();
    ASSERT_EQ(t.Session.ChatLines().size(), 1u);
    EXPECT_EQ(t.Session.ChatLines()[0].Text,
              "Du bist stummgeschaltet: der Server gibt deine Nachrichten nicht weiter.");
    EXPECT_EQ(t.Session.GetPhase(), TPhase::WaitingRoom);
    EXPECT_EQ(t.Messages, Lines{});
}

// Rule: a hidden writer's lines leave the chat for this player only, those
// kept come back when shown again; nothing of it goes to the server.
TEST(Moderation, HiddenWriterLeavesTheChatAndComesBack) {
    TTwinSession t;
    t.Reply = [](const std::string& l) { return l == "SUBSCRIBE" ? "13 0" : AnnaReply(l); };
    t.ToWaitingRoom();
    const auto texts = [&] {
        Lines out;
        for (const auto& line : t.Session.ChatLines())
            out.push_back(line.Name.empty() ? "-" : line.Name + ": " + line.Text);
        return out;
    };
    t.Client->Receive("36 Berta eins\r\n37 Carl zwei\r\n");
    t.Session.HideChatOf("Berta");
    t.Client->Receive("36 Berta drei\r\n36 Carl vier\r\n");
    EXPECT_EQ(texts(), (Lines{"Carl: zwei", "-", "Carl: vier"}));
    EXPECT_EQ(t.Session.HiddenChat(), std::set<std::string>{"Berta"});
    t.Session.ShowChatOf("Berta");
    EXPECT_EQ(texts(), (Lines{"Berta: eins", "Carl: zwei", "-", "Berta: drei", "Carl: vier"}));
    EXPECT_EQ(t.Take(), Lines{});
}

// Who is who at the table: rejoin tokens, limits per address, the password
// of a private table, and what of them reaches the log.
#include "TestFifo.h"
#include "TestNet.h"
#include "TestServer.h"
#include "TestWait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool IsJoined(const std::string& Reply) {
    return Reply.rfind("01 ", 0) == 0;
}

bool LogMentions(const TRecordingLog& Log, const std::string& Text) {
    return std::any_of(Log.Lines.begin(), Log.Lines.end(),
                       [&](const std::string& l) { return l.find(Text) != std::string::npos; });
}

// Anna played two strokes on the hole course and lost her connection, with
// or without a token taken.
struct TKeptAnna {
    TServerFixture F;
    std::string Token;
    TBallPos Pos;

    explicit TKeptAnna(bool TakeToken, TPuttzentrale::TAccess Access = {}, const char* From = "10.0.0.1")
        : F([&] {
              TServerFixture::TOptions o;
              o.Listen = false;
              o.Course = HoleCourse();
              o.Access = Access;
              return o;
          }()) {
        TLine anna(*F.Server, 4000, From);
        EXPECT_TRUE(IsJoined(anna.Ask("JOIN Anna")));
        EXPECT_EQ(anna.Ask("START"), "00 OK");
        for (const char* shot : {"SHOT 5 3", "SHOT 0 4"}) {
            EXPECT_EQ(anna.Ask(shot), "00 OK");
            F.MoveUntilRest();
        }
        Pos = F.Server->Player(1).Pos;
        if (TakeToken) {
            const std::string reply = anna.Ask("GETTOKEN");
            EXPECT_EQ(reply.substr(0, 3), "12 ");
            Token = reply.substr(3);
        }
        anna.Drop();
        EXPECT_EQ(F.Server->Kept().size(), 1u);
    }
    // A fresh connection sends Line.
    std::string Ask(const std::string& Line, const char* From = "10.0.0.2") {
        Lines.push_back(std::make_unique<TLine>(*F.Server, 5000 + int(Lines.size()), From));
        return Lines.back()->Ask(Line);
    }
    std::vector<std::unique_ptr<TLine>> Lines;
};

} // namespace

// A token is made once per player, of its form, different for each player,
// kept through a rename, and never written to the log.
TEST(Token, OneForEachPlayerKeptAndNeverLogged) {
    TServerFixture f(false);
    TLine anna(*f.Server, 4000), bert(*f.Server, 4001), guest(*f.Server, 4002);
    EXPECT_EQ(guest.Ask("GETTOKEN"), "55 NO");
    anna.Ask("JOIN Anna");
    bert.Ask("JOIN Bert");
    const std::string a = anna.Ask("GETTOKEN").substr(3);
    EXPECT_TRUE(Protokoll::IsToken(a)) << a;
    EXPECT_EQ(anna.Ask("GETTOKEN"), "12 " + a);
    anna.Ask("JOIN Anni");
    EXPECT_EQ(anna.Ask("GETTOKEN"), "12 " + a);
    const std::string b = bert.Ask("GETTOKEN").substr(3);
    EXPECT_NE(a, b);
    EXPECT_FALSE(LogMentions(f.Log, a));
    EXPECT_FALSE(LogMentions(f.Log, b));
    EXPECT_TRUE(LogMentions(f.Log, "12 (Token) to "));
}

// Rule: KEPT says for how long a name waits for its token's holder, and
// nothing for a name that is free, seated, kept without a token or whose
// time is over; asking changes nothing.
TEST(Token, KeptSaysHowLongTheSeatWaitsForItsToken) {
    {
        TKeptAnna k(true);
        TLine bert(*k.F.Server, 4001, "10.0.0.3");
        EXPECT_TRUE(IsJoined(bert.Ask("JOIN Bert")));
        EXPECT_EQ(k.Ask("JOIN Anna"), "51 NICKNAME TAKEN");
        EXPECT_EQ(k.Ask("KEPT Anna"), "17 120");
        k.F.Now += 60500;
        const std::pair<const char*, const char*> cases[] = {
            {"KEPT Anna", "17 60"}, {"KEPT Bert", "55 NO"}, {"KEPT Zoe", "55 NO"},
            {"KEPT", "55 NO"},      {"KEPT a b", "55 NO"},  {"KEPT Anna", "17 60"},
        };
        for (const auto& [line, reply] : cases)
            EXPECT_EQ(k.Ask(line), reply) << line;
        EXPECT_TRUE(IsJoined(k.Ask("JOIN Anna " + k.Token)));
        EXPECT_EQ(k.Ask("KEPT Anna"), "55 NO"); // seated again
    }
    {
        TKeptAnna k(true);
        k.F.Now += 120000;
        EXPECT_EQ(k.Ask("KEPT Anna"), "55 NO");
    }
    TKeptAnna old(false); // an old client's player, reclaimed by name
    EXPECT_EQ(old.Ask("KEPT Anna"), "55 NO");
}

// Rule: a kept player who took a token comes back with it and only with it;
// a token in any other JOIN is a bad name.
TEST(Token, KeptPlayerComesBackOnlyWithItsToken) {
    struct TCase {
        const char* Name;
        std::function<std::string(const std::string& Token)> Line;
        std::string Reply; // "01": joined as Anna, ball and strokes back
    };
    const TCase cases[] = {
        {"the name alone", [](const std::string&) { return "JOIN Anna"; }, "51 NICKNAME TAKEN"},
        {"a wrong token", [](const std::string&) { return "JOIN Anna " + std::string(32, 'x'); },
         "51 NICKNAME TAKEN"},
        {"a token one character short", [](const std::string& t) { return "JOIN Anna " + t.substr(1); },
         "51 INVALID NICKNAME"},
        {"the token for another name", [](const std::string& t) { return "JOIN Bert " + t; },
         "51 INVALID NICKNAME"},
        {"the token", [](const std::string& t) { return "JOIN Anna " + t; }, "01"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKeptAnna k(true);
        const std::string reply = k.Ask(c.Line(k.Token));
        EXPECT_EQ(reply.substr(0, c.Reply.size()), c.Reply) << reply;
        if (c.Reply == "01") {
            EXPECT_EQ(k.F.Server->Player(1).Shots, 2);
            EXPECT_EQ(k.F.Server->Player(1).Pos.X, k.Pos.X);
            EXPECT_EQ(k.Lines.back()->Ask("GETTOKEN"), "12 " + k.Token);
        } else {
            EXPECT_EQ(k.F.Server->Kept().size(), 1u) << "still kept for its owner";
        }
        EXPECT_FALSE(LogMentions(k.F.Log, k.Token));
    }
    // A player who holds a slot cannot take another's seat with its token either.
    TKeptAnna k(true);
    TLine bert(*k.F.Server, 6000);
    ASSERT_TRUE(IsJoined(bert.Ask("JOIN Bert")));
    EXPECT_EQ(bert.Ask("JOIN Anna " + k.Token), "51 INVALID NICKNAME");
}

// An old client never takes a token: its kept player comes back by name, and
// a token for it is no token (the new client then joins by name).
TEST(Token, OldClientsKeptPlayerComesBackByName) {
    {
        TKeptAnna k(false);
        EXPECT_EQ(k.Ask("JOIN Anna " + std::string(32, 'A')), "51 INVALID NICKNAME");
    }
    TKeptAnna k(false);
    EXPECT_TRUE(IsJoined(k.Ask("JOIN Anna")));
    EXPECT_EQ(k.F.Server->Player(1).Shots, 2);
}

// Rule: join-and-drop bots cannot erase a kept player who took a token,
// whether they take tokens or not; where the limit per address holds, one
// address keeps no more than it may seat, and its further joins are busy.
TEST(Token, KeptPlayerSurvivesJoinAndDropBots) {
    for (const bool botsLimited : {false, true}) {
        SCOPED_TRACE(botsLimited ? "bots from a limited address" : "bots from loopback");
        TKeptAnna k(true);
        const char* from = botsLimited ? "10.0.0.9" : "127.0.0.1";
        int busy = 0;
        for (int i = 0; i < 200; ++i) {
            TLine bot(*k.F.Server, 7000 + i, from);
            const std::string reply = bot.Ask("JOIN Bot" + std::to_string(i));
            if (!IsJoined(reply)) {
                EXPECT_EQ(reply, "51 SERVER BUSY");
                ++busy;
                continue;
            }
            if (i % 2 == 0)
                bot.Ask("GETTOKEN");
            bot.Drop();
        }
        const auto& kept = k.F.Server->Kept();
        const auto fromBots = std::count_if(
            kept.begin(), kept.end(), [&](const auto& e) { return e.Address == from && !e.Token.empty(); });
        EXPECT_EQ(fromBots, botsLimited ? 16 : 100);
        EXPECT_EQ(busy, botsLimited ? 200 - 31 : 0);
        EXPECT_TRUE(IsJoined(k.Ask("JOIN Anna " + k.Token)));
        EXPECT_EQ(k.F.Server->Player(k.F.Server->FindByName("Anna")).Shots, 2);
    }
}

// Rule: no flood from any number of addresses erases a kept player with a
// token within the grace period: beyond the room for keeping, new joins are
// busy. An IPv6 host counts by its /64, whatever addresses it takes in it.
TEST(Token, KeptPlayerSurvivesAFloodFromManyAddressesAndFromOneSlash64) {
    struct TCase {
        const char* What;
        int Bots;
        std::function<std::string(int)> From;
        std::size_t KeptBots; // kept with a token at the end
    };
    const TCase cases[] = {
        {"1001 IPv4 addresses", 1001,
         [](int i) { return "10." + std::to_string(1 + i / 250) + "." + std::to_string(i % 250) + ".1"; },
         TPuttzentrale::MaxKept - 1},
        {"one /64", 200, [](int i) { return "2001:db8:0:1::" + std::to_string(i + 1); }, 16},
        {"one /64, spelled many ways", 40,
         [](int i) {
             return i % 2 ? "2001:DB8:0:1:ffff::" + std::to_string(i)
                          : "2001:0db8:0000:0001:0000:0000:0000:" + std::to_string(i + 1);
         },
         16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TKeptAnna k(true);
        int busy = 0;
        for (int i = 0; i < c.Bots; ++i) {
            TLine bot(*k.F.Server, 7000 + i, c.From(i));
            const std::string reply = bot.Ask("JOIN Bot" + std::to_string(i));
            if (!IsJoined(reply)) {
                EXPECT_EQ(reply, "51 SERVER BUSY");
                ++busy;
                continue;
            }
            ASSERT_EQ(bot.Ask("GETTOKEN").substr(0, 3), "12 ");
            bot.Drop();
        }
        EXPECT_EQ(k.F.Server->Kept().size(), c.KeptBots + 1);
        EXPECT_EQ(busy, c.Bots - int(c.KeptBots));
        // Another /64 and another IPv4 address are not held up by the one that flooded.
        if (c.KeptBots == 16) {
            TLine other(*k.F.Server, 9000, "2001:db8:0:2::1");
            EXPECT_TRUE(IsJoined(other.Ask("JOIN Nachbar")));
        }
        EXPECT_TRUE(IsJoined(k.Ask("JOIN Anna " + k.Token)));
        EXPECT_EQ(k.F.Server->Player(k.F.Server->FindByName("Anna")).Shots, 2);
        // Once the grace period is over the room is free again.
        k.F.Now += TPuttzentrale::DefaultRejoinGrace * 1000;
        TLine late(*k.F.Server, 9001, c.From(0));
        EXPECT_TRUE(IsJoined(late.Ask("JOIN Spaet")));
    }
}

// A new round puts the kept token holder on the tee with everyone; it stays kept.
TEST(Token, StartKeepsTokenHoldersForTheNextRound) {
    TServerFixture::TOptions o;
    o.Listen = false;
    o.Course = HoleCourse();
    TServerFixture f(o);
    TLine anna(*f.Server, 4000), bert(*f.Server, 4001);
    anna.Ask("JOIN Anna");
    bert.Ask("JOIN Bert");
    anna.Ask("START");
    const std::string token = anna.Ask("GETTOKEN").substr(3);
    anna.Ask("SHOT 40 0");
    bert.Ask("SHOT 40 0");
    f.MoveUntilRest();
    anna.Drop();
    ASSERT_EQ(bert.Ask("ISSTARTED"), "55 NO") << "both holed out";
    EXPECT_EQ(bert.Ask("START"), "00 OK");
    ASSERT_EQ(f.Server->Kept().size(), 1u);
    TLine back(*f.Server, 4002);
    EXPECT_TRUE(IsJoined(back.Ask("JOIN Anna " + token)));
    EXPECT_EQ(back.Ask("CANSHOOT"), "06 YES");
    EXPECT_EQ(back.Ask("ISFINISHED"), "55 NO");
}

// Rule: a wrong token costs its address a new connection; with none left
// the connection is closed.
TEST(Token, WrongTokensSpendTheAddressesConnections) {
    TKeptAnna k(true);
    TLine guesser(*k.F.Server, 9000, "10.0.0.5");
    const std::string wrong = "JOIN Anna " + std::string(32, 'q');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(guesser.Ask(wrong), "51 NICKNAME TAKEN") << i;
    EXPECT_TRUE(k.F.Server->Transport().Has(guesser.Peer()));
    guesser.Ask(wrong);
    EXPECT_FALSE(k.F.Server->Transport().Has(guesser.Peer()));
    EXPECT_TRUE(k.F.Log.HasErrorFor("10.0.0.5:9000", "falsche Tokens"));
    EXPECT_TRUE(IsJoined(k.Ask("JOIN Anna " + k.Token)));
}

// Players per address: beyond the limit "51 TOO MANY FROM YOUR ADDRESS";
// loopback only when the option was given; a rename is no new player.
TEST(Address, PlayersPerAddressWhereTheLimitHolds) {
    struct TCase {
        const char* Name;
        std::size_t Max;
        bool Loopback;
        const char* From;
        int Seated; // how many join before the refusal; -1: all ten
    };
    const TCase cases[] = {
        {"remote", 2, false, "10.0.0.1", 2},
        {"loopback by default", 2, false, "127.0.0.1", -1},
        {"loopback when asked", 2, true, "127.0.0.2", 2},
        {"limit off", 0, true, "10.0.0.1", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerFixture::TOptions o;
        o.Listen = false;
        o.Access.MaxPlayersPerAddress = c.Max;
        o.Access.LoopbackPlayersLimited = c.Loopback;
        TServerFixture f(o);
        std::vector<std::unique_ptr<TLine>> lines;
        int seated = 0;
        for (int i = 0; i < 10; ++i) {
            lines.push_back(std::make_unique<TLine>(*f.Server, 4000 + i, c.From));
            const std::string reply = lines.back()->Ask("JOIN P" + std::to_string(i));
            if (IsJoined(reply))
                ++seated;
            else
                EXPECT_EQ(reply, "51 TOO MANY FROM YOUR ADDRESS");
        }
        EXPECT_EQ(seated, c.Seated < 0 ? 10 : c.Seated);
        EXPECT_TRUE(IsJoined(lines[0]->Ask("JOIN Umbenannt")));
        TLine other(*f.Server, 5000, "10.0.0.77");
        EXPECT_TRUE(IsJoined(other.Ask("JOIN Fremd")));
    }
}

// Rule: an empty line is no sign of life; a player who sends nothing else
// times out.
TEST(Address, EmptyLinesDoNotKeepAPlayerAlive) {
    TServerFixture f(false);
    TServer::TLimits limits;
    limits.IdleTimeoutMs = 2000;
    f.Server->Transport().SetLimits(limits);
    TLine quiet(*f.Server, 4000), polling(*f.Server, 4001);
    quiet.Ask("JOIN Leise");
    polling.Ask("JOIN Fragt");
    for (int i = 0; i < 5; ++i) {
        f.Now += 500;
        quiet.Ask("");
        polling.Ask("GETPLAYERS");
        f.Server->Transport().Sweep();
    }
    EXPECT_FALSE(f.Server->Transport().Has(quiet.Peer()));
    EXPECT_TRUE(f.Server->Transport().Has(polling.Peer()));
}

namespace {

std::string WritePassword(const QTemporaryDir& Dir, const QByteArray& Text) {
    const QString path = Dir.filePath("passwort");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Text);
    return path.toStdString();
}

TServerFixture::TOptions Private(const std::string& PasswordFile) {
    TServerFixture::TOptions o;
    o.Listen = false;
    o.Access.PasswordFile = PasswordFile;
    return o;
}

} // namespace

// Rule: at a private table JOIN needs the password on its own connection
// first; neither the secret nor a guess reaches the log.
TEST(Password, RequiredWrongRightAndNeverLogged) {
    QTemporaryDir dir;
    TServerFixture f(Private(WritePassword(dir, "Sesam \xf6"
                                                "ffne dich\r\nzweite Zeile\n")));
    TLine a(*f.Server, 4000), b(*f.Server, 4001);
    Play(a, {{"JOIN Anna", "51 PASSWORD REQUIRED"},
             {"PASSWORD Sesam", "51 WRONG PASSWORD"},
             {"PASSWORD Sesam \xf6"
              "ffne dich ",
              "51 WRONG PASSWORD"},
             {"PASSWORD Sesam \xf6"
              "ffne dich",
              "00 OK"},
             {"JOIN Anna", "01 clBlue test.bmp"}});
    EXPECT_EQ(b.Ask("JOIN Bert"), "51 PASSWORD REQUIRED") << "each connection gives it";
    EXPECT_EQ(b.Ask("SUBSCRIBE Zoe"), "60 PASSWORD REQUIRED") << "nor does anyone watch without it";
    EXPECT_EQ(a.Ask("SUBSCRIBE").substr(0, 2), "13") << "a player gave it";
    EXPECT_FALSE(LogMentions(f.Log, "Sesam"));
    EXPECT_TRUE(LogMentions(f.Log, "PASSWORD (Passwort) from "));
}

// Rule: an address that guessed wrong five times is not even compared until
// its guesses come back (one every 2 s); other addresses are not held up.
TEST(Password, WrongGuessesAreLimitedPerAddress) {
    QTemporaryDir dir;
    TServerFixture f(Private(WritePassword(dir, "geheim\n")));
    TLine guesser(*f.Server, 4000, "10.0.0.1"), friendly(*f.Server, 4001, "10.0.0.2");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(guesser.Ask("PASSWORD rate" + std::to_string(i)), "51 WRONG PASSWORD");
    EXPECT_EQ(guesser.Ask("PASSWORD geheim"), "51 WRONG PASSWORD") << "not compared";
    EXPECT_EQ(friendly.Ask("PASSWORD geheim"), "00 OK");
    f.Now += 2000;
    EXPECT_EQ(guesser.Ask("PASSWORD geheim"), "00 OK");
    EXPECT_TRUE(IsJoined(guesser.Ask("JOIN Anna")));
}

// A password file that cannot give a password stops the start and says why;
// an open table answers every PASSWORD "00 OK".
TEST(Password, BadFileStopsTheStart) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("ordner");
    TFifo fifo(dir.filePath("rohr"));
    const std::pair<std::string, QByteArray> files[] = {{"leer", ""},
                                                        {"leerzeile", "\nzweite"},
                                                        {"steuer", "ab\x01"
                                                                   "c\n"},
                                                        {"fehlt", {}},
                                                        {"ordner", {}},
                                                        {"rohr", {}}};
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromStdString(name));
        if (!text.isNull()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
        try {
            TServerFixture f(Private(path.toStdString()));
            ADD_FAILURE() << "started";
        } catch (const TServerError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fifo.Rescued());
    TServerFixture open(false);
    TLine a(*open.Server, 4000);
    EXPECT_EQ(a.Ask("PASSWORD irgendwas"), "00 OK");
}

namespace {

// A connection from From that the server closes: what it was sent first.
std::string Refused(std::uint16_t Port, const char* From) {
    QTcpSocket s;
    s.bind(QHostAddress(QString::fromLatin1(From)), 0);
    s.connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
    std::string got;
    const bool closed = WaitUntil([&] {
        got += s.readAll().toStdString();
        return s.state() == QAbstractSocket::UnconnectedState;
    });
    return closed ? got : "<open>";
}

} // namespace

// Over sockets: two loopback sources, limits asked for explicitly.
// Connections per address: beyond, the line and the close; the rate: beyond,
// closed at once; another address gets in all the while.
TEST(AddressLimits, ConnectionsAndNewConnectionsPerAddress) {
    TServerFixture::TOptions o;
    o.Limits.MaxConnectionsPerAddress = 3;
    o.Limits.LoopbackConnectionsLimited = true;
    TServerFixture f(o);
    std::vector<std::unique_ptr<TTestConnection>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<TTestConnection>(f.Port(), "127.0.0.1", "127.0.0.1"));
        ASSERT_EQ(open.back()->Ask("HELLO 1.0"), "00 OK");
    }
    EXPECT_EQ(Refused(f.Port(), "127.0.0.1"), "51 TOO MANY FROM YOUR ADDRESS\r\n");
    TTestConnection other(f.Port(), "127.0.0.1", "127.0.0.2");
    EXPECT_EQ(other.Ask("HELLO 1.0"), "00 OK");

    f.Server->Transport().SetLimits([] {
        TServer::TLimits l;
        l.ConnectRatePerAddress = 1;
        l.ConnectBurstPerAddress = 2;
        l.LoopbackRateLimited = true;
        return l;
    }());
    TTestConnection r1(f.Port(), "127.0.0.1", "127.0.0.3"), r2(f.Port(), "127.0.0.1", "127.0.0.3");
    EXPECT_EQ(r1.Ask("HELLO 1.0"), "00 OK");
    EXPECT_EQ(r2.Ask("HELLO 1.0"), "00 OK");
    EXPECT_EQ(Refused(f.Port(), "127.0.0.3"), "") << "closed at once, without a word";
    f.Now += 1000;
    TTestConnection r4(f.Port(), "127.0.0.1", "127.0.0.3");
    EXPECT_EQ(r4.Ask("HELLO 1.0"), "00 OK");
    EXPECT_TRUE(LogMentions(f.Log, "zu viele neue Verbindungen von einer Adresse (127.0.0.3)"));
}

// Rule: a connect flood from one address at the cap evicts its own
// connections: another address's login connection stays and joins, and the
// evictions are a few summary lines, not one each.
TEST(AddressLimits, FloodFromOneAddressLeavesAnothersLoginAlive) {
    TServerFixture::TOptions o;
    o.RealClock = true;
    o.Limits.MaxConnections = 40;
    TServerFixture f(o);
    TTestConnection login(f.Port(), "127.0.0.1", "127.0.0.2");
    ASSERT_EQ(login.Ask("HELLO 1.0"), "00 OK");
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int wave = 0; wave < 6; ++wave) {
        for (int i = 0; i < 50; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
            flood.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), f.Port());
        }
        Settle(250);
    }
    EXPECT_TRUE(WaitUntil([&] {
        return std::count_if(f.Log.Lines.begin(), f.Log.Lines.end(), [](const std::string& l) {
                   return l.find("die meisten von 127.0.0.1") != std::string::npos;
               }) > 0;
    }));
    EXPECT_EQ(login.Ask("JOIN Freundin"), "01 clBlue test.bmp");
    const auto lines = std::count_if(f.Log.Lines.begin(), f.Log.Lines.end(), [](const std::string& l) {
        return l.find("Verbindungsgrenze erreicht") != std::string::npos;
    });
    EXPECT_LE(lines, 5) << "about 260 evictions in about 2 s";
    EXPECT_GE(lines, 2);
}

// Keeping order: the admin login, KICK, BAN, MUTE, SAY and their refusals,
// a table creator's narrower rights, bans across a restart.
#include "TestServer.h"
#include "U_Ablage.h"
#include "U_Sperren.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Requests send it exactly like this; "aufsicht-7" is refused below, so case counts. The tests
// also search the log for it, so it must not be a word that log lines contain anyway.
constexpr const char* Secret = "Aufsicht-7";

// A failed or short write marks the test as failed but does not stop it, as the path is returned
// either way. The file is closed when f goes out of scope, so its text is on disk before a server
// reads it.
std::string WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Text) {
    const QString path = Dir.filePath(Name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Text) != Text.size())
        ADD_FAILURE() << "file not written: " << path.toStdString();
    return path.toStdString();
}

// An in-process connection that sees what the server says the moment it is made.
struct TRaw {
    std::string Out;
    TPeerId Id = NoPeer;
    TRaw(TPuttzentrale& Server, const std::string& Address, int Port) {
        // The callback fills Out while Attach is still running, before Id is set, so a refusal
        // sent at once is caught too. Out keeps the bytes as sent, which is why the expected texts
        // here end in \r\n.
        Id = Server.Transport().Attach(Address, Port, [this](std::string_view b) { Out.append(b); });
    }
};

// Two clocks are at work: Wall decides when bans end, while the fixture's Now drives mutes, the
// delayed close and the login throttle. The options hold a callback into this object, so it must
// outlive each server built from them and must not move; the tests therefore declare it first.
struct TModerated {
    QTemporaryDir Keep;
    std::int64_t Wall = 1'800'000'000'000; // ms since 1970
    TServerFixture::TOptions Options(const std::string& BansFile = {}) {
        TServerFixture::TOptions o;
        o.Listen = false;
        o.MoreCourses = {"wald.bmp"};
        // The file ends in a line feed but the login works without one, so the line end is no part
        // of the password.
        o.Access.AdminPasswordFile = WriteFile(Keep, "admin", QByteArray(Secret) + "\n");
        o.Access.BansFile = BansFile;
        // Wall is read at each call, so a test can move the time under a running server.
        o.Access.WallClock = [this] { return Wall; };
        return o;
    }
};

// Finds Part anywhere within a recorded line, which also suits the opposite check that a secret is
// in none of them.
bool Logged(const TRecordingLog& Log, const std::string& Part) {
    return std::any_of(Log.Lines.begin(), Log.Lines.end(),
                       [&](const std::string& l) { return l.find(Part) != std::string::npos; });
}

} // namespace

TEST(Networks, ParseCanonicalAndContain) {
    struct TCase {
        const char* Text;
        const char* Canonical; // nullptr: refused
    };
    const TCase cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"192.0.2.7/24", "192.0.2.0/24"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:DB8:0:1:2:3:4:5", "2001:db8:0:1::/64"},
        {"2001:db8:ff::1/32", "2001:db8::/32"},
        {"::1/128", "::1"},
        {"", nullptr},
        {"192.0.2", nullptr},
        {"192.0.2.7/0", nullptr},
        {"192.0.2.7/33", nullptr},
        {"::/129", nullptr},
        {"192.0.2.7/", nullptr},
        {"192.0.2.7/+8", nullptr},
        {"192.0.2.7/8x", nullptr},
        {"Anna", nullptr},
        {" 192.0.2.7", nullptr},
    };
    for (const TCase& c : cases) {
        const auto net = TSperren::ParseNetwork(c.Text);
        EXPECT_EQ(net.has_value(), c.Canonical != nullptr) << c.Text;
        // A refused text leaves net empty, and reading it then would be undefined, so the
        // canonical form is compared only if both sides have one.
        if (net && c.Canonical) {
            EXPECT_EQ(TSperren::Text(*net), c.Canonical) << c.Text;
        }
    }
    const auto net = *TSperren::ParseNetwork("10.1.0.0/16");
    EXPECT_TRUE(TSperren::Contains(net, *TSperren::ParseAddress("10.1.255.3")));
    EXPECT_FALSE(TSperren::Contains(net, *TSperren::ParseAddress("10.2.0.1")));
    EXPECT_FALSE(TSperren::Contains(net, *TSperren::ParseAddress("::a01:1"))); // another family
    // Without a length this is the /64 of 2001:db8:0:1. An address that differs only after the
    // fourth group is inside; one with 2 as its fourth group is outside.
    const auto v6 = *TSperren::ParseNetwork("2001:db8:0:1::7");
    EXPECT_TRUE(TSperren::Contains(v6, *TSperren::ParseAddress("2001:db8:0:1:ffff::1")));
    EXPECT_FALSE(TSperren::Contains(v6, *TSperren::ParseAddress("2001:db8:0:2::1")));
}

// Rule: only an admin connection moderates; each request's refusals.
TEST(Moderation, RequestsAndTheirRefusals) {
    TModerated m;
    TServerFixture f(m.Options());
    TLine admin(*f.Server, 1000, "192.0.2.1"), anna(*f.Server, 1001, "10.0.0.1"),
        bea(*f.Server, 1002, "10.0.0.2"), watch(*f.Server, 1003, "10.0.0.4");
    Play(anna, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    Play(bea, {{"JOIN Bea", "01 clYellow test.bmp"}});
    const char* moderation[] = {"KICK Bea", "BAN Bea",    "UNBAN 10.0.0.2", "BANS",
                                "MUTE Bea", "UNMUTE Bea", "SAY hallo"};
    // This connection has not logged in yet, so it is refused even where the request is well
    // formed and Bea exists.
    for (const char* request : moderation)
        EXPECT_EQ(admin.Ask(request), "51 NOT ALLOWED") << request;
    watch.Ask("SUBSCRIBE Wanda");
    watch.Pushed();
    // The rows run in order on one connection. Two wrong guesses stay below the five that use up
    // the login throttle. 525601 minutes is one more than 365 days have. MUTE takes no text after
    // its minutes, while "BAN Nobody 5 weg" gets as far as looking for the player. The bare "18"
    // shows that none of the refused bans left an entry.
    Play(admin, {{"ADMIN", "51 WRONG PASSWORD"},
                 {"ADMIN aufsicht-7", "51 WRONG PASSWORD"},
                 {std::string("ADMIN ") + Secret, "00 OK"},
                 {"KICK", "51 INVALID ARGUMENT"},
                 {"KICK Nobody", "51 NO SUCH PLAYER"},
                 {"KICK Anna bye\x01", "51 INVALID ARGUMENT"},
                 {"MUTE Bea 0", "51 INVALID ARGUMENT"},
                 {"MUTE Bea x", "51 INVALID ARGUMENT"},
                 {"MUTE Bea 5 more", "51 INVALID ARGUMENT"},
                 {"MUTE Bea 525601", "51 INVALID ARGUMENT"},
                 {"MUTE Nobody", "51 NO SUCH PLAYER"},
                 {"MUTE Bea 5", "00 OK"},
                 {"BAN", "51 INVALID ARGUMENT"},
                 {"BAN Bea 0", "51 INVALID ARGUMENT"},
                 {"BAN Nobody 5 weg", "51 NO SUCH PLAYER"},
                 {"UNBAN", "51 INVALID ARGUMENT"},
                 {"UNBAN 10.0.0.9", "51 NO SUCH BAN"},
                 {"BANS", "18"},
                 {"SAY", "61 CHAT INVALID"},
                 {"SAY " + std::string(201, 'x'), "61 CHAT TOO LONG"},
                 {"SAY Gleich geht es los", "00 OK"}});
    EXPECT_EQ(bea.Ask("CHAT psst"), "51 MUTED");
    EXPECT_NE(watch.Pushed().find("36 *Server* Gleich geht es los"), std::string::npos);
    // SAY speaks under this name, so a player who could take it could pose as the server.
    EXPECT_EQ(anna.Ask("JOIN *Server*"), "51 INVALID NICKNAME");

    // A kick: the line, nothing more read, closed a moment later, not kept.
    EXPECT_EQ(admin.Ask("KICK Anna Bitte fair bleiben"), "00 OK");
    EXPECT_EQ(anna.Pushed(), "61 KICKED Bitte fair bleiben");
    EXPECT_EQ(anna.Ask("GETPLAYERS"), "<none>"); // nothing more is read
    // A dropped player is kept for a return; a kicked one must not be, or the place would still be
    // held.
    EXPECT_TRUE(f.Server->Kept().empty());
    EXPECT_TRUE(f.Server->Transport().Has(anna.Peer()));
    // The peer stays attached until the delay has passed, and CheckClock then carries out the
    // close. Moving Now alone would not be enough, since the server acts only when it is called.
    f.Now += TPuttzentrale::CloseDelayMs;
    f.Server->CheckClock();
    EXPECT_FALSE(f.Server->Transport().Has(anna.Peer()));
    EXPECT_EQ(bea.Ask("GETPLAYERS"), "04 Bea");

    // Mutes end by UNMUTE or by their time.
    Play(admin, {{"UNMUTE Bea", "00 OK"}, {"UNMUTE Bea", "51 NO SUCH PLAYER"}});
    // The second UNMUTE was refused although Bea is there: with no mute left to lift, the answer
    // is the same as for an unknown name.
    EXPECT_EQ(bea.Ask("CHAT jetzt"), "00 OK");
    Play(admin, {{"MUTE Bea 1", "00 OK"}});
    // One minute is 60,000 ms. At 59,000 she is still muted; at exactly 60,000 she may chat again,
    // so the end itself no longer belongs to the mute.
    f.Now += 59'000;
    EXPECT_EQ(bea.Ask("CHAT noch"), "51 MUTED");
    f.Now += 1'000;
    EXPECT_EQ(bea.Ask("CHAT wieder"), "00 OK");
    // A mute without minutes is allowed, and UNMUTE takes the address in place of the name.
    Play(admin, {{"MUTE Bea", "00 OK"}, {"UNMUTE 10.0.0.2", "00 OK"}});

    // Who did what is an event.
    EXPECT_TRUE(f.Log.Contains("Anna hinausgeworfen von Admin 192.0.2.1:1000: Bitte fair bleiben"));
    EXPECT_TRUE(f.Log.Contains("Bea stummgeschaltet von Admin 192.0.2.1:1000 für 5 min"));
    EXPECT_TRUE(f.Log.Contains("Server sagt (Admin 192.0.2.1:1000): Gleich geht es los"));
    // The log names the admin by address and port, never by the password that was sent.
    EXPECT_FALSE(Logged(f.Log, Secret));
}

// Rule: a ban closes the player and every later connection of the network
// until it ends; an IPv6 address bans its /64.
TEST(Moderation, BansKeepNetworksAway) {
    TModerated m;
    TServerFixture f(m.Options());
    // Two connections share one address, but only Cem joins. Banning him by name bans his address
    // and so reaches the other one as well.
    TLine admin(*f.Server, 1000, "192.0.2.1"), cem(*f.Server, 1001, "10.0.0.3"),
        other(*f.Server, 1002, "10.0.0.3");
    Play(cem, {{"JOIN Cem", "01 clBlue test.bmp"}});
    other.Ask("HELLO 1.0");
    // An entry in BANS is network, minutes left and player name, with "-" for no end or no name.
    // Banning by address gives no name, even if someone plays from there.
    Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"},
                 {"BAN Cem 10 Werbung", "00 OK"},
                 {"BAN 2001:db8:0:1::5", "00 OK"},
                 {"BAN 198.51.100.0/24 1", "00 OK"},
                 {"BAN 2001:db8:0:1::5 Nochmal", "00 OK"}, // the same network stays one entry
                 {"BANS", "18 10.0.0.3,10,Cem 2001:db8:0:1::/64,-,- 198.51.100.0/24,1,-"}});
    // The player who was named gets the reason; the other connection from that address is only
    // told that it is banned.
    EXPECT_EQ(cem.Pushed(), "61 KICKED Werbung");
    EXPECT_EQ(other.Pushed(), "51 BANNED");
    struct TCase {
        const char* Address;
        bool Banned;
    };
    const TCase cases[] = {{"10.0.0.3", true},         {"::ffff:10.0.0.3", true},
                           {"10.0.0.4", false},        {"2001:db8:0:1:abcd::1", true},
                           {"2001:db8:0:2::1", false}, {"198.51.100.200", true},
                           {"198.51.101.1", false}};
    int port = 2000;
    for (const TCase& c : cases) {
        // The refusal must come from connecting alone, before a byte is received. The HELLO
        // afterwards adds nothing for a banned peer, whose Out stays the same, while the others
        // get their "00 OK".
        TRaw raw(*f.Server, c.Address, port++);
        EXPECT_EQ(raw.Out, c.Banned ? "51 BANNED\r\n" : "") << c.Address;
        f.Server->Transport().Receive(raw.Id, "HELLO 1.0\r\n");
        EXPECT_EQ(raw.Out, c.Banned ? "51 BANNED\r\n" : "00 OK\r\n") << c.Address;
    }
    // The minute of the /24 runs out; UNBAN takes the player's name or the network.
    m.Wall += 60'000;
    Play(admin, {{"BANS", "18 10.0.0.3,9,Cem 2001:db8:0:1::/64,-,-"},
                 {"UNBAN Cem", "00 OK"},
                 {"UNBAN 2001:DB8:0:1::77", "00 OK"},
                 {"BANS", "18"}});
    // Only a new connection shows that UNBAN worked, since the old ones were closed by the ban.
    TRaw back(*f.Server, "10.0.0.3", 3000);
    EXPECT_EQ(back.Out, "");
    EXPECT_TRUE(f.Log.Contains("Gesperrt: 10.0.0.3 für 10 min von Admin 192.0.2.1:1000: Werbung"));
}

// Rule: bans outlast a restart; one that ended meanwhile does not come back.
TEST(Moderation, BansSurviveARestart) {
    TModerated m;
    QTemporaryDir state;
    // The folder "zustand" does not exist yet, so the server has to create it before it can store
    // a ban.
    const std::string file = state.filePath("zustand/sperren.txt").toStdString();
    {
        TServerFixture f(m.Options(file));
        TLine admin(*f.Server, 1000, "192.0.2.1");
        // Tabs separate the fields of the bans file, as the lines appended below show, so a reason
        // containing one is refused.
        Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"},
                     {"BAN 10.0.0.3 Spam\tmit Tab", "51 INVALID ARGUMENT"},
                     {"BAN 10.0.0.3 Für immer", "00 OK"},
                     {"BAN 10.0.0.5 2", "00 OK"}});
    }
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // "kaputt" has no fields and the second line has a negative end: these are the two
        // unreadable lines reported below. The third is valid, with 0 for no end, and must load
        // although it follows bad ones.
        f.write("kaputt\n10.0.0.0/8\t-1\t\t\t\n10.0.0.7\t0\tBea Bad\tw\tr\n");
    }
    m.Wall += 60'000;
    {
        TServerFixture f(m.Options(file));
        EXPECT_TRUE(Logged(f.Log, "2 unlesbare Zeilen"));
        TRaw three(*f.Server, "10.0.0.3", 2000), five(*f.Server, "10.0.0.5", 2001);
        EXPECT_EQ(three.Out, "51 BANNED\r\n");
        EXPECT_EQ(five.Out, "51 BANNED\r\n");
        TLine admin(*f.Server, 1000, "192.0.2.1");
        Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"},
                     {"BANS", "18 10.0.0.3,-,- 10.0.0.5,1,- 10.0.0.7,-,-"}, // a name with a space is none
                     {"UNBAN 10.0.0.3", "00 OK"}});
    }
    m.Wall += 60'000;
    TServerFixture f(m.Options(file));
    TRaw three(*f.Server, "10.0.0.3", 2000), five(*f.Server, "10.0.0.5", 2001);
    EXPECT_EQ(three.Out, "");
    EXPECT_EQ(five.Out, "");
}

// Rule: with a database the bans are kept there (and not in the file); a
// network banned again keeps only its newest ban.
TEST(Moderation, BansSurviveARestartInTheDatabase) {
    TModerated m;
    QTemporaryDir dir;
    // This test builds the server itself instead of using the fixture, so the course has to be a
    // real file.
    ASSERT_TRUE(SmallCourse().save(dir.filePath("test.bmp"), "BMP"));
    const std::string file = dir.filePath("sperren.txt").toStdString();
    // Each call opens the same database file anew, which is how the test plays a restart.
    const auto open = [&] {
        TAblage::TOptions o;
        o.Address = *ParseDatabaseAddress("sqlite:" + dir.filePath("putt.sqlite").toStdString()).Address;
        return std::make_unique<TAblage>(o);
    };
    // The server gets both a bans file and a store, so that the last check can tell which one it
    // used. It holds a pointer to the store, so the store must be destroyed after it.
    const auto start = [&](TAblage& Store, TRecordingLog& Log) {
        TPuttzentrale::TOptions o;
        o.Listen = false;
        o.CoursePath = dir.filePath("test.bmp").toStdString();
        o.Access = m.Options(file).Access;
        o.Store = &Store;
        return std::make_unique<TPuttzentrale>(&Log, o);
    };
    {
        TRecordingLog log;
        auto store = open();
        auto server = start(*store, log);
        TLine admin(*server, 1000, "192.0.2.1");
        // Three histories are stored: .4 is banned and unbanned, .5 goes from one minute to no
        // end, and .6 from no end to one minute. If the older ban won after the restart, .5 would
        // be free and .6 still banned.
        Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"},
                     {"BAN 10.0.0.3 Spam", "00 OK"},
                     {"BAN 10.0.0.4", "00 OK"},
                     {"UNBAN 10.0.0.4", "00 OK"},
                     {"BAN 10.0.0.5 1", "00 OK"},
                     {"BAN 10.0.0.5", "00 OK"},
                     {"BAN 10.0.0.6", "00 OK"},
                     {"BAN 10.0.0.6 1", "00 OK"}});
        // The server goes first so that it can hand nothing more to the store; Flush then has to
        // report that the rest is written before the store is closed.
        server.reset();
        ASSERT_TRUE(store->Flush(5000));
    }
    m.Wall += 120'000; // past the minutes of .6 (and of the .5 ban that was replaced)
    TRecordingLog log;
    auto store = open();
    auto server = start(*store, log);
    for (const auto& [address, banned] :
         {std::pair{"10.0.0.3", true}, {"10.0.0.4", false}, {"10.0.0.5", true}, {"10.0.0.6", false}}) {
        TRaw raw(*server, address, 2000);
        EXPECT_EQ(raw.Out, banned ? "51 BANNED\r\n" : "") << address;
    }
    TLine admin(*server, 1000, "192.0.2.1");
    Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"}, {"BANS", "18 10.0.0.3,-,- 10.0.0.5,-,-"}});
    // With a store in use the file must not even be created, or there would be two lists of bans
    // that could differ.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

// Rule: the creator of a player-made table may KICK and MUTE there, nowhere else, and nothing more.
TEST(Moderation, ATableCreatorModeratesOnlyTheirTable) {
    TModerated m;
    TServerFixture f(m.Options());
    // There are two Annas, one at the first table and one at "abends", so a name alone does not
    // say who is meant.
    TLine cora(*f.Server, 1000, "10.0.0.1"), bea(*f.Server, 1001, "10.0.0.2"),
        dora(*f.Server, 1002, "10.0.0.3"), anna(*f.Server, 1003, "10.0.0.4"),
        anna2(*f.Server, 1004, "10.0.0.5"), admin(*f.Server, 1005, "192.0.2.1");
    Play(cora, {{"NEWTABLE abends", "00 OK"}, {"JOIN Cora", "01 clBlue test.bmp"}});
    Play(bea, {{"TABLE abends", "00 OK"}, {"JOIN Bea", "01 clYellow test.bmp"}});
    Play(dora, {{"TABLE abends", "00 OK"}, {"JOIN Dora", "01 clLime test.bmp"}});
    Play(anna, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(anna2, {{"TABLE abends", "00 OK"}, {"JOIN Anna", "01 clPurple test.bmp"}});
    // A player at another table is answered as if unknown, not as forbidden. Requests that reach
    // beyond the table are refused outright: BAN, SAY and BANS.
    Play(cora, {{"KICK Anna@main", "51 NO SUCH PLAYER"},
                {"BAN Dora", "51 NOT ALLOWED"},
                {"SAY hallo", "51 NOT ALLOWED"},
                {"BANS", "51 NOT ALLOWED"},
                {"MUTE Dora", "00 OK"},
                {"KICK Bea Tschüss", "00 OK"}});
    EXPECT_EQ(bea.Pushed(), "61 KICKED Tschüss");
    EXPECT_EQ(dora.Ask("CHAT hallo"), "51 MUTED");
    // Sitting at the table gives no rights; only its creator has them.
    EXPECT_EQ(dora.Ask("KICK Cora"), "51 NOT ALLOWED");
    // Her mute is her table's: an admin's UNMUTE lifts it, a creator lifts only her own.
    Play(cora, {{"UNMUTE Dora", "00 OK"}, {"UNMUTE Dora", "51 NO SUCH PLAYER"}});
    // An admin's plain name is the first table's, "name@table" picks one.
    Play(admin, {{std::string("ADMIN ") + Secret, "00 OK"}, {"KICK Anna@abends", "00 OK"}});
    EXPECT_EQ(anna2.Pushed(), "61 KICKED");
    // The kick named the other table, so the Anna at the first one must still be playing.
    EXPECT_EQ(anna.Ask("GETPLAYERS"), "04 Anna");
    Play(admin, {{"KICK Anna", "00 OK"}});
    EXPECT_EQ(anna.Pushed(), "61 KICKED");
    // The entry starts with the table and calls the actor its creator, not an admin.
    EXPECT_TRUE(f.Log.Contains("[abends] Bea hinausgeworfen von Tischgründer 10.0.0.1:1000: Tschüss"));
}

// Rule: ADMIN is throttled per address as PASSWORD is, and its secret never reaches the log.
TEST(Moderation, AdminLoginIsThrottled) {
    TModerated m;
    TServerFixture f(m.Options());
    TLine guesser(*f.Server, 1000, "10.0.0.1"), neighbour(*f.Server, 1001, "10.0.0.2");
    // Each guess differs, and the first, "falsch0", is searched for in the log below: wrong
    // passwords must stay out of it too, as they may be close to the right one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(guesser.Ask("ADMIN falsch" + std::to_string(i)), "51 WRONG PASSWORD");
    // Out of guesses: the right secret is not even compared.
    EXPECT_EQ(guesser.Ask(std::string("ADMIN ") + Secret), "51 WRONG PASSWORD");
    EXPECT_EQ(guesser.Ask("KICK x"), "51 NOT ALLOWED");
    // Guesses are counted by address, so one guesser cannot lock out an admin who connects from
    // elsewhere.
    EXPECT_EQ(neighbour.Ask(std::string("ADMIN ") + Secret), "00 OK");
    // Two seconds are enough for a further guess, and this time the right password is compared and
    // accepted.
    f.Now += 2'000;
    f.Server->MoveBalls();
    EXPECT_EQ(guesser.Ask(std::string("ADMIN ") + Secret), "00 OK");
    EXPECT_FALSE(Logged(f.Log, Secret));
    EXPECT_FALSE(Logged(f.Log, "falsch0"));
    EXPECT_TRUE(Logged(f.Log, "falsches Admin-Passwort"));

    // Without the option nobody is admin.
    TServerFixture plain(false);
    TLine a(*plain.Server, 1000);
    EXPECT_EQ(a.Ask(std::string("ADMIN ") + Secret), "51 WRONG PASSWORD");
    // With no password set, an ADMIN without an argument must fail as well, or nothing would count
    // as a match for nothing.
    EXPECT_EQ(a.Ask(std::string("ADMIN")), "51 WRONG PASSWORD");
}

// Several tables in one server: the lobby's requests, what stays at its
// table, removal of empty tables, private (sealed) tables, the caps, the
// operator closing a table.
#include "TestServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TServerFixture::TOptions TwoSets(int MaxTables = TPuttzentrale::DefaultMaxTables) {
    TServerFixture::TOptions o;
    o.Listen = false;
    o.MoreCourses = {"wald.bmp"};
    o.MaxTables = MaxTables;
    return o;
}

std::string WritePassword(const QTemporaryDir& Dir, const QByteArray& Text) {
    const QString path = Dir.filePath("passwort");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Text) != Text.size())
        ADD_FAILURE() << "password file not written";
    return path.toStdString();
}

TEST(Tables, LobbyRequestsAndTheirRefusals) {
    TServerFixture f(TwoSets(3));
    TLine a(*f.Server, 1000);
    Play(a, {{"COURSES", "15 test.bmp wald.bmp"},
             {"TABLES", "13 main,0,0,1/1,open"},
             {"TABLE", "51 NO SUCH TABLE"},
             {"TABLE nix", "51 NO SUCH TABLE"},
             {"TABLE main", "00 OK"},
             {"NEWTABLE", "51 INVALID TABLE NAME"},
             {"NEWTABLE a.b", "51 INVALID TABLE NAME"},
             {"NEWTABLE abcdefghij0123456789x", "51 INVALID TABLE NAME"},
             {"NEWTABLE  wald.bmp", "51 INVALID TABLE NAME"},
             {"NEWTABLE main", "51 TABLE EXISTS"},
             {"NEWTABLE x nope", "51 NO SUCH COURSE"},
             {"NEWTABLE x - a\x01", "51 INVALID PASSWORD"},
             {"NEWTABLE abcdefghij0123456789 wald.bmp", "00 OK"},
             {"JOIN Anna", "01 clBlue wald.bmp"},
             {"TABLE main", "51 LEAVE FIRST"},
             {"NEWTABLE zz", "51 LEAVE FIRST"}});
    TLine b(*f.Server, 1001);
    Play(b, {{"NEWTABLE abcdefghij0123456789", "51 TABLE EXISTS"},
             {"NEWTABLE Z_-9 -", "00 OK"},
             {"JOIN Bea", "01 clBlue test.bmp"},
             {"GETPLAYERS", "04 Bea"}});
    TLine c(*f.Server, 1002);
    Play(c, {{"NEWTABLE yy", "51 TOO MANY TABLES"},
             {"TABLE Z_-9", "00 OK"},
             // The lists as the last step pushed them: none has run at this table yet.
             {"SUBSCRIBE Cem", "13 0|31|32|33|34|35 WAITING|38 0|30 0"},
             {"TABLE main", "51 LEAVE FIRST"},
             // Default first, then by name (bytewise: upper case first).
             {"TABLES", "13 main,0,0,1/1,open Z_-9,1,1,1/1,open abcdefghij0123456789,1,0,1/1,open"}});
}

// Rule: nothing of one table appears in another's lists, pushes or chat.
TEST(Tables, NothingOfOneTableReachesAnother) {
    TServerFixture f(TwoSets());
    TLine a(*f.Server, 1000), b(*f.Server, 1001), watchMain(*f.Server, 1002), watchT(*f.Server, 1003);
    Play(b, {{"NEWTABLE t", "00 OK"}});
    Play(watchT, {{"TABLE t", "00 OK"}});
    // The same name may play at both tables.
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    Play(b,
         {{"JOIN Anna", "01 clBlue test.bmp"}, {"JOIN Bea", "01 clBlue test.bmp"}, {"ISSTARTED", "55 NO"}});
    watchMain.Ask("SUBSCRIBE Mo");
    watchT.Ask("SUBSCRIBE Ti");
    f.Server->MoveBalls();
    watchMain.Pushed();
    EXPECT_EQ(a.Ask("SHOT 50 0"), "00 OK");
    EXPECT_EQ(a.Ask("CHAT hallo"), "00 OK");
    EXPECT_EQ(watchT.Ask("CHAT hier"), "37 Ti hier|00 OK");
    f.MoveUntilRest();
    EXPECT_NE(watchMain.Pushed().find("36 Anna hallo"), std::string::npos);
    const std::string atT = watchT.Pushed();
    EXPECT_EQ(atT.find("Anna"), std::string::npos) << atT;
    EXPECT_EQ(atT.find("30 "), std::string::npos) << atT;
    Play(b, {{"GETPLAYERS", "04 Bea"},
             {"GETSHOTS", "07 0"},
             {"GETPOSITIONS", "05 12,7"},
             {"GETCARD", "10 1 1 3 Bea -"}});
    Play(a, {{"GETPLAYERS", "04 Anna"}, {"GETSHOTS", "07 1"}});
    EXPECT_NE(a.Ask("GETPOSITIONS"), "05 12,7");
    EXPECT_EQ(a.Ask("TABLES"), "13 main,1,1,1/1,open t,1,1,1/1,open");
}

// A table others made goes once nobody has been at it for the grace period;
// the default table stays whoever is there.
TEST(Tables, EmptyTableIsRemovedAfterTheGrace) {
    TServerFixture::TOptions o = TwoSets();
    o.RejoinGrace = 2;
    TServerFixture f(o);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"NEWTABLE t", "00 OK"}, {"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    Play(b, {{"NEWTABLE u", "00 OK"}});
    f.Now += 5000;
    f.Server->CheckClock();
    // Somebody who only chose a table keeps it, as a player does.
    EXPECT_EQ(b.Ask("TABLES"), "13 main,0,0,1/1,open t,1,0,1/1,open u,0,0,1/1,open");
    a.Drop();
    Play(b, {{"TABLE main", "00 OK"}});
    f.Now += 1999;
    f.Server->CheckClock();
    EXPECT_EQ(b.Ask("TABLES"), "13 main,0,0,1/1,open t,0,0,1/1,open u,0,0,1/1,open");
    f.Now += 1;
    f.Server->CheckClock();
    EXPECT_EQ(b.Ask("TABLES"), "13 main,0,0,1/1,open");
    EXPECT_EQ(b.Ask("TABLE t"), "51 NO SUCH TABLE");
    EXPECT_TRUE(f.Log.Contains("[t] Tisch aufgelöst: niemand mehr da"));
}

// Rule: a table with a password shows nothing to a connection that has not given it.
TEST(Tables, PrivateTableIsSealedUntilPassword) {
    TServerFixture f(TwoSets());
    TLine owner(*f.Server, 1000), guest(*f.Server, 1001);
    Play(owner, {{"NEWTABLE p - Sesam offen", "00 OK"}, {"JOIN Olga", "01 clBlue test.bmp"}});
    Play(guest, {{"TABLES", "13 main,0,0,1/1,open p,1,0,1/1,private"}, {"TABLE p", "00 OK"}});
    struct TCase {
        std::string Request, Before, After;
    };
    const TCase cases[] = {
        {"HELLO 1.0", "00 OK", "00 OK"},
        {"COURSES", "15 test.bmp wald.bmp", "15 test.bmp wald.bmp"},
        {"GETPLAYERS", "51 PASSWORD REQUIRED", "04 Olga"},
        {"GETCOLORS", "51 PASSWORD REQUIRED", "03 clBlue"},
        {"GETPOSITIONS", "51 PASSWORD REQUIRED", "05 12,7"},
        {"GETSHOTS", "51 PASSWORD REQUIRED", "07 0"},
        {"GETMAP", "51 PASSWORD REQUIRED", "02 test.bmp"},
        {"GETCARD", "51 PASSWORD REQUIRED", "10 1 1 3 Olga -"},
        {"ISSTARTED", "51 PASSWORD REQUIRED", "55 NO"},
        {"ISFINISHED", "51 PASSWORD REQUIRED", "06 YES"}, // no hole on this course
        {"CANSHOOT", "51 PASSWORD REQUIRED", "55 NO"},
        {"GETTOKEN", "51 PASSWORD REQUIRED", "55 NO"},
        {"SHOT 1 1", "51 PASSWORD REQUIRED", "53 BALL-IN-ACTION"},
        {"CHAT hallo", "51 PASSWORD REQUIRED", "63 NO NAME"},
        {"GETCHUNK 00 0", "51 PASSWORD REQUIRED", "57 NO SUCH CHUNK"},
        {"XYZ", "98 UNKNOWN-COMMAND", "98 UNKNOWN-COMMAND"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(guest.Ask(c.Request), c.Before) << c.Request;
    EXPECT_EQ(guest.Ask("GETCOURSE"), "51 PASSWORD REQUIRED");
    EXPECT_EQ(guest.Ask("SUBSCRIBE"), "60 PASSWORD REQUIRED");
    EXPECT_EQ(guest.Ask("START"), "51 PASSWORD REQUIRED");
    EXPECT_EQ(guest.Ask("JOIN Gil"), "51 PASSWORD REQUIRED");
    EXPECT_EQ(guest.Ask("PASSWORD Sesam"), "51 WRONG PASSWORD");
    EXPECT_EQ(guest.Ask("PASSWORD Sesam offen"), "00 OK");
    for (const TCase& c : cases)
        EXPECT_EQ(guest.Ask(c.Request), c.After) << c.Request;
    EXPECT_EQ(guest.Ask("GETCOURSE").substr(0, 3), "08 ");
    EXPECT_EQ(guest.Ask("JOIN Gil"), "01 clYellow test.bmp");
    // Leaving the table leaves its admission behind.
    TLine other(*f.Server, 1002);
    Play(other, {{"TABLE p", "00 OK"},
                 {"PASSWORD Sesam offen", "00 OK"},
                 {"TABLE main", "00 OK"},
                 {"TABLE p", "00 OK"},
                 {"GETPLAYERS", "51 PASSWORD REQUIRED"}});
    for (const std::string& l : f.Log.Lines)
        EXPECT_EQ(l.find("Sesam"), std::string::npos) << l;
    // Logged at the table it came from.
    EXPECT_TRUE(f.Log.Contains("NEWTABLE p - (Passwort) from 127.0.0.1:1000"));
}

// The server's password guards the default table as before and the making of tables.
TEST(Tables, ServerPasswordGuardsDefaultTableAndNewTable) {
    TServerFixture::TOptions o = TwoSets();
    QTemporaryDir dir;
    o.Access.PasswordFile = WritePassword(dir, "geheim\n");
    TServerFixture f(o);
    TLine a(*f.Server, 1000);
    Play(a, {{"TABLES", "13 main,0,0,1/1,private"},
             {"GETPLAYERS", "51 PASSWORD REQUIRED"},
             {"NEWTABLE t", "51 PASSWORD REQUIRED"},
             {"PASSWORD geheim", "00 OK"},
             {"GETPLAYERS", "04"},
             {"NEWTABLE t", "00 OK"},
             {"TABLES", "13 main,0,0,1/1,private t,0,0,1/1,open"},
             {"TABLE main", "00 OK"},
             {"GETPLAYERS", "04"}});
    TLine b(*f.Server, 1001);
    Play(b,
         {{"TABLE t", "00 OK"}, {"JOIN Bea", "01 clBlue test.bmp"}, {"NEWTABLE u", "51 PASSWORD REQUIRED"}});
}

TEST(Tables, PlayerCapsHoldOverEveryTable) {
    TServerFixture::TOptions o = TwoSets();
    o.MaxPlayers = 2;
    o.Access.MaxPlayersPerAddress = 1;
    o.Access.LoopbackPlayersLimited = true;
    TServerFixture f(o);
    TLine a(*f.Server, 1000, "10.0.0.1"), b(*f.Server, 1001, "10.0.0.1"), c(*f.Server, 1002, "10.0.0.2"),
        d(*f.Server, 1003, "10.0.0.3");
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"NEWTABLE t", "00 OK"}, {"JOIN Bea", "51 TOO MANY FROM YOUR ADDRESS"}});
    Play(c, {{"TABLE t", "00 OK"}, {"JOIN Cem", "01 clBlue test.bmp"}});
    Play(d, {{"JOIN Dora", "51 SERVER FULL"}, {"TABLE t", "00 OK"}, {"JOIN Dora", "51 SERVER FULL"}});
    c.Drop();
    Play(d, {{"JOIN Dora", "01 clBlue test.bmp"}});
}

// The operator closes a table: everybody there is told and back at the
// default table, without player or subscription.
TEST(Tables, OperatorClosesATable) {
    TServerFixture f(TwoSets());
    TLine a(*f.Server, 1000), b(*f.Server, 1001), c(*f.Server, 1002), m(*f.Server, 1003);
    Play(a, {{"NEWTABLE t", "00 OK"}, {"JOIN Anna", "01 clBlue test.bmp"}});
    Play(b, {{"TABLE t", "00 OK"}});
    EXPECT_EQ(a.Ask("SUBSCRIBE").substr(0, 5), "13 0|");
    EXPECT_EQ(b.Ask("SUBSCRIBE Bo").substr(0, 5), "13 0|");
    Play(c, {{"TABLE t", "00 OK"}});
    Play(m, {{"JOIN Mia", "01 clBlue test.bmp"}});
    a.Pushed();
    EXPECT_FALSE(f.Server->CloseTable("main"));
    EXPECT_FALSE(f.Server->CloseTable("nix"));
    EXPECT_TRUE(f.Server->CloseTable("t"));
    for (TLine* l : {&a, &b, &c}) {
        const std::string pushed = l->Pushed();
        EXPECT_EQ(pushed.substr(pushed.size() - 15), "40 TABLE CLOSED") << pushed;
    }
    EXPECT_EQ(m.Pushed(), "");
    f.Server->MoveBalls();
    EXPECT_EQ(b.Pushed().find("40 TABLE CLOSED|3"), std::string::npos) << "no subscription left";
    EXPECT_EQ(f.Server->SlotOf(a.Peer()), TPuttzentrale::NoSlot);
    Play(a, {{"TABLES", "13 main,1,0,1/1,open"},
             {"GETPLAYERS", "04 Mia"},
             {"JOIN Anna", "01 clYellow test.bmp"}});
    Play(b, {{"TABLE main", "00 OK"}, {"NEWTABLE t", "00 OK"}});
    EXPECT_TRUE(f.Log.Contains("[t] Tisch vom Betreiber geschlossen"));
}

// Rule: the log names the table in every line of its requests; the default
// table's lines read as they always have.
TEST(Tables, LogNamesTheTable) {
    TServerFixture f(TwoSets());
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"NEWTABLE t", "00 OK"}, {"JOIN Anna", "01 clBlue test.bmp"}, {"START", "00 OK"}});
    Play(b, {{"JOIN Bea", "01 clBlue test.bmp"}});
    a.Drop();
    EXPECT_TRUE(f.Log.Contains("[t] JOIN Anna from 127.0.0.1:1000"));
    EXPECT_TRUE(f.Log.Contains("[t] 01 clBlue test.bmp to 127.0.0.1:1000"));
    EXPECT_TRUE(f.Log.Contains("[t] Anna ist gegangen; Kugel und Schläge bleiben 120 s für die Rückkehr"));
    EXPECT_TRUE(f.Log.Contains("JOIN Bea from 127.0.0.1:1001"));
    const auto unnamed = std::count_if(f.Log.Lines.begin(), f.Log.Lines.end(), [](const std::string& l) {
        return l.find("Anna") != std::string::npos && l.rfind("[t] ", 0) != 0;
    });
    EXPECT_EQ(unnamed, 0);
}

} // namespace

namespace {

// Rule: the sliced motion tick steps every table once per interval, however
// many tables there are and whenever they were made.
TEST(Tables, EverySliceRoundStepsEveryTableOnce) {
    TServerFixture f(TwoSets());
    TLine a(*f.Server, 1000);
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        Play(a, {{std::string("NEWTABLE ") + name, "00 OK"}, {"TABLE main", "00 OK"}});
    const auto steps = [&] {
        std::vector<std::int64_t> out;
        for (const TSpieltisch* t : f.Server->Tables())
            out.push_back(t->Abo().StepNumber());
        return out;
    };
    f.Server->MoveSlice(); // made after the tick began: any slice may come first
    const std::vector<std::int64_t> before = steps();
    for (int i = 0; i < TPuttzentrale::StepSlices; ++i)
        f.Server->MoveSlice();
    const std::vector<std::int64_t> after = steps();
    ASSERT_EQ(after.size(), 8u);
    for (std::size_t t = 0; t < after.size(); ++t)
        EXPECT_EQ(after[t] - before[t], 1) << "table " << t;
}

} // namespace

namespace {

// Rule: a connection lost while its table pushes (a write that fails drops
// it at once) never takes the table out from under the step that pushes;
// the table goes once the step is done.
TEST(Tables, ConnectionLostDuringAStepLeavesTheTableToTheEnd) {
    TServerFixture::TOptions o = TwoSets();
    o.RejoinGrace = 0; // an empty table goes at once
    TServerFixture f(o);
    TServer& transport = f.Server->Transport();
    TPeerId peer = NoPeer;
    bool lost = false;
    peer = transport.Attach("127.0.0.1", 1500, [&](std::string_view Bytes) {
        if (!lost && Bytes.rfind("38 1", 0) == 0) {
            lost = true;
            transport.Detach(peer);
        }
    });
    transport.Receive(peer, "NEWTABLE t\r\nSUBSCRIBE Zoe\r\n");
    TLine b(*f.Server, 1501);
    Play(b, {{"NEWTABLE u", "00 OK"}});
    f.Server->MoveBalls();
    EXPECT_TRUE(lost);
    EXPECT_EQ(b.Ask("TABLES"), "13 main,0,0,1/1,open u,0,0,1/1,open");
}

} // namespace

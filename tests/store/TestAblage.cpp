/*
 * Checks that what TAblage is given survives a reopen, that old schemas are upgraded and unfit
 * databases refused, and that a lost database does not hold up the caller. The StoreTest cases run
 * on a SQLite file and on a PostgreSQL cluster shared by all tests, and the latter are skipped
 * when no cluster is ready. Writes are queued and rounds are read in the background, so tests wait
 * with Flush before they drop a store and poll for what a new one delivers. TDirect opens the same
 * database beside the store to prepare old or broken states and to read what was written.
 */
#include "TestPostgres.h"
#include "U_Ablage.h"
#include "U_Schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace {

enum class TBackend { Sqlite, Postgres };

// Set up on first use and then shared until the program ends, so a run of only the SQLite tests
// never touches it. Each test creates a database of its own name in it.
TTestPostgres& Cluster() {
    static TTestPostgres cluster;
    return cluster;
}

// The database as the test sees it, beside the store: to set up old schemas and look at what was written.
class TDirect {
public:
    // The connection name is fixed, so only one TDirect may exist at a time; a second would
    // replace the connection of the first. That is why the tests keep each one in a narrow block.
    explicit TDirect(const TDatenbankadresse& A) {
        const bool sqlite = A.Art == TDatenbankadresse::TArt::Sqlite;
        FDb = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "direct");
        if (sqlite) {
            FDb.setDatabaseName(QString::fromStdString(A.Path));
        } else {
            FDb.setHostName(QString::fromStdString(A.Host));
            FDb.setPort(A.Port);
            FDb.setUserName(QString::fromStdString(A.User));
            FDb.setDatabaseName(QString::fromStdString(A.Name));
        }
        EXPECT_TRUE(FDb.open()) << FDb.lastError().text().toStdString();
    }
    // The order matters: Qt removes a connection properly only when no QSqlDatabase object refers
    // to it any more, so the member is emptied before the name is removed.
    ~TDirect() {
        FDb.close();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase("direct");
    }
    void Exec(const std::string& Sql) {
        QSqlQuery q(FDb);
        EXPECT_TRUE(q.exec(QString::fromStdString(Sql))) << Sql << ": " << q.lastError().text().toStdString();
    }
    // The first column of the first row, as text; "?" when there is none.
    std::string Value(const std::string& Sql) {
        QSqlQuery q(FDb);
        if (!q.exec(QString::fromStdString(Sql)) || !q.next())
            return "?";
        return q.value(0).toString().toStdString();
    }

private:
    QSqlDatabase FDb;
};

class StoreTest : public ::testing::TestWithParam<TBackend> {
protected:
    // A fresh database each call.
    void SetUp() override {
        // Counts across all tests of the run: putt1, putt2 and so on. Tests that call SetUp again
        // in a loop thereby get another empty database each time.
        static int n = 0;
        const std::string name = "putt" + std::to_string(++n);
        if (GetParam() == TBackend::Sqlite) {
            FAddress =
                *ParseDatabaseAddress("sqlite:" + FDir.filePath(QString::fromStdString(name)).toStdString())
                     .Address;
            return;
        }
        // Skipping inside SetUp also keeps the test body from running, so no body has to handle an
        // empty address.
        if (!Cluster().Ready())
            GTEST_SKIP() << "no PostgreSQL cluster: " << Cluster().Why();
        ASSERT_TRUE(Cluster().Create(name)) << Cluster().Why();
        FAddress = *ParseDatabaseAddress(Cluster().Url(name)).Address;
    }

    // The server name is always "here": stores opened one after the other see each other's rows,
    // while a store with another name does not see the mutes.
    std::unique_ptr<TAblage> Open(std::int64_t RetryMs = 1000) {
        TAblage::TOptions o;
        o.Address = FAddress;
        o.Server = "here";
        o.RetryMs = RetryMs;
        o.MaxRetryMs = RetryMs;
        return std::make_unique<TAblage>(o);
    }

    // Takes a database to Version as that version's program left it.
    void Build(int Version) {
        TDirect d(FAddress);
        const auto dialect =
            GetParam() == TBackend::Sqlite ? Schema::TDialect::Sqlite : Schema::TDialect::Postgres;
        // Each step builds on the one before, so none may be left out: Build(2) runs migrations 1
        // and 2 and then records version 2.
        for (int v = 1; v <= Version; ++v)
            for (const std::string& s : Schema::Migration(v, dialect))
                d.Exec(s);
        d.Exec("UPDATE putt_schema SET version = " + std::to_string(Version));
    }

    QTemporaryDir FDir;
    TDatenbankadresse FAddress;
};

// Polls until the background load hands over its first part, for up to 500 times 10 ms. No answer
// yet and an empty list are different things: an empty list is a result and ends the wait.
std::vector<TRunde> AwaitRounds(TAblage& Store) {
    for (int i = 0; i < 500; ++i) {
        if (auto r = Store.TakeRounds())
            return *r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the rounds never came";
    return {};
}

TEST_P(StoreTest, WhatIsWrittenIsThereAfterAReopen) {
    const std::string jorg = "J\xF6rg,1"; // Latin-1 on the wire, with a comma
    {
        auto store = Open();
        EXPECT_EQ(store->State(), TAblage::TZustand::Ok);
        // Takes the empty result of the first load before anything is written.
        EXPECT_TRUE(AwaitRounds(*store).empty());
        store->Write(TLoch{"main", "Platz", "abc", 1, jorg, 3, 2, true, 1000});
        store->Write(TLoch{"main", "Platz", "abc", 2, jorg, 11, 3, false, 2000});
        store->Write(TRunde{"main", "Platz", "abc", jorg, 14, 2, true, 3000});
        // Not a whole round: it is stored, but must not come back among the rounds.
        store->Write(TRunde{"main", "Platz", "abc", "Late", 9, 2, false, 3000});
        store->Write(TSperre{"10.0.0.0/8", 0, "spam", "admin", 500, "Bea"});
        // This ban ends at 1500, so it is still loaded at 1000 and gone at 2000. The 0 in the one
        // before means no end.
        store->Write(TSperre{"192.0.2.7", 1500, "gone", "admin", 500, ""});
        // Mutes: one replaced, one lifted; another server's is not this one's.
        store->Write(TStumm{"", "192.0.2.9", 0, "admin", 1});
        store->Write(TStumm{"", "192.0.2.9", 5000, "admin 2", 2});
        store->Write(TStumm{"side", "2001:db8::", 0, "creator", 3});
        store->Write(TStumm{"", "192.0.2.10", 0, "admin", 4});
        store->Unmute("", "192.0.2.10");
        store->Write(TStumm{"", "192.0.2.11", 1500, "admin", 5});
        // Saving a table again replaces its state, and Forget deletes it: of these three saves
        // only "main" with "second" is left.
        store->Save({"main", 10, "first"});
        store->Save({"main", 20, "second"});
        store->Save({"side", 30, "x"});
        store->Forget("side");
        // Writes are only queued until then; the block may not end and the checks may not start
        // before they are in the database.
        ASSERT_TRUE(store->Flush(10000));
        EXPECT_EQ(store->Queued(), 0u);
    }
    {
        TDirect d(FAddress);
        // Read past the store, to see that the hole that was not finished went in with its own
        // strokes and par.
        EXPECT_EQ(d.Value("SELECT COUNT(*) FROM putt_holes WHERE holed = 0 AND strokes = 11 AND par = 3"),
                  "1");
        EXPECT_EQ(d.Value("SELECT version FROM putt_schema"), std::to_string(Schema::Current));
    }
    auto store = Open();
    const auto rounds = AwaitRounds(*store);
    ASSERT_EQ(rounds.size(), 1u); // the whole one
    EXPECT_EQ(rounds[0].Name, jorg);
    EXPECT_EQ(rounds[0].Set, "Platz");
    EXPECT_EQ(rounds[0].Strokes, 14);
    EXPECT_EQ(rounds[0].Finished, 3000);
    const auto tables = store->LoadTables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].Table, "main");
    EXPECT_EQ(tables[0].State, "second");
    const auto bans = store->LoadBans(1000);
    ASSERT_EQ(bans.size(), 2u);
    EXPECT_EQ(bans[0].Prefix, "10.0.0.0/8");
    EXPECT_EQ(bans[0].Name, "Bea");
    EXPECT_EQ(bans[1].Name, "");
    EXPECT_EQ(store->LoadBans(2000).size(), 1u); // the other ran out
    EXPECT_EQ(store->LoadMutes(1000), (std::vector<TStumm>{{"", "192.0.2.11", 1500, "admin", 5},
                                                           {"", "192.0.2.9", 5000, "admin 2", 2},
                                                           {"side", "2001:db8::", 0, "creator", 3}}));
    EXPECT_EQ(store->LoadMutes(2000).size(), 2u); // one ran out
    TAblage::TOptions other;
    other.Address = FAddress;
    other.Server = "there";
    EXPECT_TRUE(TAblage(other).LoadMutes(0).empty());
}

// Rule: a database of many rounds is read in chunks, every whole round once,
// and handed over in parts no larger than MaxRoundsTaken; a load asked for
// meanwhile (the start's tables) is answered.
TEST_P(StoreTest, ManyRoundsComeInPartsEachOnce) {
    const int count = 23456; // more than two chunks; not a multiple of one
    {
        // This first store creates the schema, which the direct inserts below rely on.
        auto store = Open();
        store->Save({"main", 1, "state"});
        ASSERT_TRUE(store->Flush(10000));
        TDirect d(FAddress);
        // One statement makes all rows, P1 to P23456. Every name is different, so a round
        // delivered twice can be told from two rounds. The two databases count up in different
        // ways, hence the two texts.
        d.Exec(
            GetParam() == TBackend::Sqlite
                ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(count) +
                      ") INSERT INTO putt_rounds (server, table_name, set_name, set_digest, name, strokes,"
                      " holes, whole, finished) SELECT 'here', 'main', 'Platz', 'abc', 'P' || i, i % 40, 9,"
                      " 1, i FROM n"
                : "INSERT INTO putt_rounds (server, table_name, set_name, set_digest, name, strokes, holes,"
                  " whole, finished) SELECT 'here', 'main', 'Platz', 'abc', 'P' || i, i % 40, 9, 1, i"
                  " FROM generate_series(1, " +
                      std::to_string(count) + ") AS i");
        d.Exec(
            "INSERT INTO putt_rounds (server, table_name, set_name, set_digest, name, strokes, holes, whole,"
            " finished) VALUES ('here', 'main', 'Platz', 'abc', 'Late', 1, 3, 0, 1)");
    }
    auto store = Open();
    // Asked right after opening, while the many rounds may still be loading: the tables must not
    // have to wait for all of them.
    EXPECT_EQ(store->LoadTables().size(), 1u);
    std::set<std::string> names;
    // Ends once every name has come, or gives up after 2000 tries with 5 ms of sleep for each one
    // that found nothing.
    for (int i = 0; i < 2000 && int(names.size()) < count; ++i) {
        if (auto part = store->TakeRounds()) {
            EXPECT_LE(part->size(), TAblage::MaxRoundsTaken);
            for (const TRunde& r : *part)
                EXPECT_TRUE(names.insert(r.Name).second) << r.Name;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(int(names.size()), count);
    EXPECT_EQ(names.count("Late"), 0u); // not whole
}

TEST_P(StoreTest, AnOlderSchemaIsUpgradedInPlace) {
    for (int version = 1; version < Schema::Current; ++version) {
        SCOPED_TRACE(version);
        // Called again for a fresh database; otherwise the second version would be built on top of
        // the first one's upgraded tables.
        SetUp();
        Build(version);
        {
            TDirect d(FAddress);
            d.Exec("INSERT INTO putt_rounds (server, table_name, set_name, set_digest, name, strokes, holes, "
                   "whole,"
                   " finished) VALUES ('here', 'main', 'Platz', 'abc', 'Anna', 20, 9, 1, 5)");
            // The bans table exists only from version 2 on.
            if (version >= 2) // a ban of before names were kept comes back without one
                d.Exec("INSERT INTO putt_bans (prefix, until, reason, who, made) VALUES ('192.0.2.5', 0, "
                       "'', 'w', 1)");
        }
        auto store = Open();
        const auto rounds = AwaitRounds(*store);
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_EQ(rounds[0].Name, "Anna");
        // Writes to tables that older versions lack show that the upgrade really created them.
        store->Save({"main", 1, "state"}); // a table of the newest version
        store->Write(TSperre{"192.0.2.1", 0, "r", "w", 1, "Bea"});
        store->Write(TStumm{"", "192.0.2.1", 0, "w", 1});
        ASSERT_TRUE(store->Flush(10000));
        EXPECT_EQ(store->LoadTables().size(), 1u);
        const auto bans = store->LoadBans(0);
        // From version 2 on the old ban and the new one are there, so two; in version 1 only the
        // new one. Front and back are then the same entry, which is why both are expected to be
        // "Bea".
        ASSERT_EQ(bans.size(), version >= 2 ? 2u : 1u);
        EXPECT_EQ(bans.front().Name, version >= 2 ? "" : "Bea");
        EXPECT_EQ(bans.back().Name, "Bea");
        EXPECT_EQ(store->LoadMutes(0).size(), 1u);
        const auto reports = store->TakeReports();
        ASSERT_FALSE(reports.empty());
        // The first report has to name the version the upgrade started from.
        EXPECT_NE(reports.front().Text.find("Version " + std::to_string(version)), std::string::npos);
        // Closes the store before the database is opened directly.
        store.reset();
        TDirect d(FAddress);
        EXPECT_EQ(d.Value("SELECT version FROM putt_schema"), std::to_string(Schema::Current));
    }
}

TEST_P(StoreTest, ANewerOrForeignDatabaseIsRefusedAndLeftAlone) {
    // Each case takes a complete current database and spoils only its version entry. Says is a
    // part of the expected German message.
    const struct {
        const char* What;
        std::vector<std::string> Sql;
        const char* Says;
    } cases[] = {
        {"newer", {"UPDATE putt_schema SET version = 99"}, "neuer"},
        {"two versions", {"INSERT INTO putt_schema (version) VALUES (1)"}, "beschädigt"},
        {"no version", {"DELETE FROM putt_schema"}, "beschädigt"},
        {"tables without a version", {"DROP TABLE putt_schema"}, "nicht von diesem Programm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Build(Schema::Current);
        {
            TDirect d(FAddress);
            for (const std::string& s : c.Sql)
                d.Exec(s);
            // A marker row: if refusing the database emptied or rebuilt the table, the count at
            // the end would no longer be 1.
            d.Exec(
                "INSERT INTO putt_holes (server, table_name, set_name, set_digest, hole, name, strokes, par,"
                " holed, finished) VALUES ('', 'main', 'P', 'd', 1, 'Anna', 2, 3, 1, 1)");
        }
        // The two errors are told apart on purpose: these databases can be reached, so the store
        // has to refuse them and not report them as unavailable.
        try {
            Open();
            ADD_FAILURE() << "opened";
        } catch (const TAblageUnavailable& e) {
            ADD_FAILURE() << "unavailable, not refused: " << e.what();
        } catch (const TAblageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
        TDirect d(FAddress);
        EXPECT_EQ(d.Value("SELECT COUNT(*) FROM putt_holes"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Both, StoreTest, ::testing::Values(TBackend::Sqlite, TBackend::Postgres),
                         [](const auto& Info) {
                             // Puts the name of the database into the test name, so that a failure
                             // shows which of the two it came from.
                             return Info.param == TBackend::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(StoreSqlite, AFileThatIsNoDatabaseIsRefusedUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("putt.sqlite");
    // SQLite knows its files by a fixed header, which a file full of x does not have.
    const QByteArray bytes(4096, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TAblage::TOptions o;
    o.Address = *ParseDatabaseAddress("sqlite:" + path.toStdString()).Address;
    EXPECT_THROW(TAblage{o}, TAblageError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A refused file may not be overwritten, so it is compared byte for byte.
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(StoreSqlite, AFolderThatCannotBeMadeIsUnavailable) {
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder, so nothing can be created below it.
    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TAblage::TOptions o;
    o.Address =
        *ParseDatabaseAddress("sqlite:" + dir.filePath("plain/sub/putt.sqlite").toStdString()).Address;
    EXPECT_THROW(TAblage{o}, TAblageUnavailable);
}

TEST(StoreNone, KeepsNothingAndNeverWaits) {
    // Without an address there is no database: writes are dropped instead of queued, and Flush
    // succeeds at once even with no time allowed.
    TAblage store({});
    store.Write(TRunde{});
    store.Save({"main", 1, "x"});
    EXPECT_EQ(store.State(), TAblage::TZustand::None);
    EXPECT_EQ(store.Queued(), 0u);
    EXPECT_TRUE(store.Flush(0));
    EXPECT_TRUE(store.LoadTables().empty());
}

// The game must go on while the database is away; what waits is written once it is back.
TEST(StorePostgres, ALostServerIsRetriedAndNothingIsLost) {
    if (!Cluster().Ready())
        GTEST_SKIP() << "no PostgreSQL cluster: " << Cluster().Why();
    ASSERT_TRUE(Cluster().Create("lost"));
    TAblage::TOptions o;
    o.Address = *ParseDatabaseAddress(Cluster().Url("lost")).Address;
    o.RetryMs = 100;
    o.MaxRetryMs = 200;
    // Opened while the cluster still runs, so this tests a connection that is lost and not one
    // that never existed.
    auto store = std::make_unique<TAblage>(o);
    ASSERT_TRUE(Cluster().Stop());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        store->Write(TRunde{"main", "P", "d", "Anna", 20 + i, 9, true, i});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)); // never waits for it
    // Flush has to give up after its time and return false; all 50 writes stay in the queue.
    EXPECT_FALSE(store->Flush(1000));
    EXPECT_EQ(store->State(), TAblage::TZustand::Retrying);
    EXPECT_EQ(store->Queued(), 50u);
    ASSERT_TRUE(Cluster().Start());
    // Allows much more time than the retry delays, since the cluster has only just started again.
    ASSERT_TRUE(store->Flush(20000));
    EXPECT_EQ(store->State(), TAblage::TZustand::Ok);
    // The operator has to be told both of the loss and of the return; other reports may stand
    // between them.
    bool lost = false, back = false;
    for (const auto& r : store->TakeReports()) {
        lost = lost || r.Text.find("verloren") != std::string::npos;
        back = back || r.Text.find("erreichbar") != std::string::npos;
    }
    EXPECT_TRUE(lost);
    EXPECT_TRUE(back);
    store.reset();
    TDirect d(o.Address);
    // Exactly 50: no write was lost, and none was written twice by the retry.
    EXPECT_EQ(d.Value("SELECT COUNT(*) FROM putt_rounds"), "50");
}

TEST(StorePostgres, AnUnreachableServerDoesNotStopTheStart) {
    QTemporaryDir nowhere;
    TAblage::TOptions o;
    // A host that begins with a slash is taken as a folder holding a Unix socket. This one is
    // empty, so connecting fails without any network.
    o.Address =
        *ParseDatabaseAddress("postgresql:///x?host=" + nowhere.path().toStdString() + "&port=1").Address;
    o.RetryMs = 50;
    TAblage store(o);
    EXPECT_EQ(store.State(), TAblage::TZustand::Retrying);
    store.Write(TRunde{});
    EXPECT_EQ(store.Queued(), 1u);
    // Comes back empty instead of waiting for the database, so that a program start is not held
    // up.
    EXPECT_TRUE(store.LoadTables().empty());
    const auto reports = store.TakeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.front().Error);
}

} // namespace

namespace {

// TakeFleet hands over a list only now and then, so the latest one is kept between the looks.
// Polls up to 1000 times with 10 ms between, until that list has the wanted number of other
// servers.
std::vector<TAblage::TNachbar> AwaitFleet(TAblage& Store, std::size_t Count) {
    std::vector<TAblage::TNachbar> last;
    for (int i = 0; i < 1000; ++i) {
        if (auto f = Store.TakeFleet())
            last = *f;
        if (last.size() == Count)
            return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the fleet never had " << Count << " other servers, last " << last.size();
    return last;
}

// Servers on one database see each other's tables and rounds; one unheard of is gone.
TEST(StorePostgres, FleetSharesTablesAndRounds) {
    if (!Cluster().Ready())
        GTEST_SKIP() << "no PostgreSQL cluster: " << Cluster().Why();
    ASSERT_TRUE(Cluster().Create("fleet"));
    // A heartbeat every 50 ms against a limit of 2000 leaves room for 40 beats, so a slow machine
    // does not make a living server look gone.
    const auto options = [](const std::string& Server, const std::string& Fleet = "putt") {
        TAblage::TOptions o;
        o.Address = *ParseDatabaseAddress(Cluster().Url("fleet")).Address;
        o.Server = Server;
        o.Fleet = Fleet;
        o.HeartbeatMs = 50;
        o.StaleMs = 2000;
        return o;
    };
    // Held by pointer so that it can be stopped in the middle of the test while the others run on.
    auto a = std::make_unique<TAblage>(options("a.example:3000"));
    TAblage b(options("b.example:3001"));
    TAblage other(options("c.example:3000", "elsewhere"));
    // Takes the result of b's first load out of the way, so that what arrives later can only be
    // the round written by a.
    AwaitRounds(b);
    {
        // A server that stopped without leaving: its last heartbeat is an hour old.
        TDirect d(options("x").Address);
        // 3600000 ms is one hour, far beyond the 2000 ms after which a server counts as gone.
        d.Exec("INSERT INTO putt_fleet (fleet, server, seen, tables) VALUES ('putt', 'old.example:3000', " +
               Schema::NowMs(Schema::TDialect::Postgres) + " - 3600000, 'main,1,0,1/1,open')");
    }
    a->Announce("main,2,1,3/9,open");
    // One neighbour only: the stale server has to be left out, and c belongs to another fleet.
    auto seen = AwaitFleet(b, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Server, "a.example:3000");
    a->Announce("main,3,1,3/9,open");
    for (int i = 0; i < 500 && seen[0].Tables != "main,3,1,3/9,open"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Only a list with exactly one entry is taken over, as the loop condition reads the first
        // one.
        if (auto f = b.TakeFleet(); f && f->size() == 1)
            seen = *f;
    }
    EXPECT_EQ(seen[0].Tables, "main,3,1,3/9,open");
    // b never announced any tables, yet it has to be listed: running on the same fleet is enough.
    EXPECT_EQ(AwaitFleet(*a, 1)[0].Server, "b.example:3001");
    EXPECT_TRUE(AwaitFleet(other, 0).empty());

    a->Write(TRunde{"main", "Platz", "d", "Anna", 30, 9, true, 1});
    std::vector<TRunde> got;
    // b has finished its first load, so this round has to reach it while it runs, without a
    // reopen.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (auto r = b.TakeRounds())
            got = *r;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Name, "Anna");
    a.reset(); // a clean stop leaves the fleet at once
    EXPECT_TRUE(AwaitFleet(b, 0).empty());
}

} // namespace

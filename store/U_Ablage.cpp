/*
 * Stores holes, rounds, table states, bans and mutes in SQLite or PostgreSQL through one
 * background thread, so a write by the owner just leaves a record in memory. Owner and writer meet
 * in one shared block under one mutex: Wake tells the writer of work, Done tells the owner that
 * something was answered. The writer opens the database, upgrades its schema, reads the rounds for
 * the owner to collect, then loops over reconnects, loads, fleet heartbeats and batches, each
 * batch one transaction. Loads block the owner until the writer has answered; rounds, reports and
 * the fleet are fetched by polling the Take methods. Destruction stops the thread and joins it.
 */
#include "U_Ablage.h"

#include "U_Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// A table's saved state is to be deleted; travels through the queue like a record, so it keeps its
// place among the other jobs.
struct TVergessen {
    std::string Table;
};
// A ban lifted: every row of its prefix goes.
struct TAufhebung {
    std::string Prefix;
};
// A mute lifted.
struct TLaut {
    std::string Scope;
    std::string Address;
};
using TAuftrag = std::variant<TLoch, TRunde, TSperre, TVergessen, TTischAbzug, TAufhebung, TStumm, TLaut>;

using TSteady = std::chrono::steady_clock;

// A higher nice value yields more; 10 puts the writer behind threads that run at the usual 0.
constexpr int WriterNice = 10;
// LoadRounds takes a chunk of exactly this size as a sign that more may follow: 25000 rounds come
// as 10000, 10000 and 5000, and the short one ends the reading. 20000 rounds need a third, empty
// chunk.
constexpr std::size_t RoundsChunk = 10000;

// Carries bytes through a text column unchanged: Latin-1 maps each byte to one character, so 0xE4
// becomes U+00E4 and FromWire makes 0xE4 of it again. A column written with Wire must be read with
// FromWire.
QString Wire(const std::string& Bytes) {
    return QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
}
// For columns that hold real text. The choice between Utf8 and Wire must be the same in writing
// and reading: an "ä" stored through Wire is two characters, C3 and A4, and FromUtf8 would return
// four bytes for it.
QString Utf8(const std::string& Text) {
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}
// A NULL column comes back as an empty string, here and in FromUtf8.
std::string FromWire(const QVariant& Value) {
    return Value.toString().toLatin1().toStdString();
}
std::string FromUtf8(const QVariant& Value) {
    return Value.toString().toUtf8().toStdString();
}

// What an attempt to open came to.
enum class TOffen { Ok, Unavailable, Refused };

} // namespace

// What the owner's thread and the writer's thread share. Mutex guards the fields, apart from
// Loop's first look at State; no SQL statement runs while it is held, so the owner does not wait
// for a query just to queue a record.
struct TAblage::TShared {
    std::mutex Mutex;
    std::condition_variable Wake; // the writer: work, a stop, a load
    std::condition_variable Done; // the owner: a batch written, a load answered, the first attempt
    // Written in the order it was filled, which matters where a later job undoes an earlier one,
    // such as a ban and its lifting.
    std::deque<TAuftrag> Queue;
    std::map<std::string, TTischAbzug> Tables; // the newest state of each table, not yet in the queue
    std::size_t Holding = 0;                   // records the writer has taken and not yet written
    std::size_t Dropped = 0;                   // records refused since the last report: the queue was full
    std::vector<TMeldung> Reports;
    // nullopt: nothing new since TakeRounds. An empty vector is an answer too: the first reading
    // went through and found no rounds.
    std::optional<std::vector<TRunde>> Rounds;
    // Once the writer runs, it alone changes this; the constructor sets it just for the case
    // without a database.
    TZustand State = TZustand::Connecting;
    bool Stop = false;
    // The first attempt's outcome, for the constructor.
    std::optional<TOffen> Opened;
    // Set by Fail and read under the lock, by the constructor for its exception and by Loop for
    // its report.
    std::string OpenError;
    // A load the owner waits for: run by the writer, answered in Loaded.
    enum class TLoad { None, Tables, Bans, Mutes } Load = TLoad::None;
    std::int64_t LoadNow = 0;
    // The owner sets it to false together with Load; without that, the true left by the load
    // before would end the new wait at once.
    bool LoadDone = false;
    std::vector<TTischAbzug> LoadedTables;
    std::vector<TSperre> LoadedBans;
    std::vector<TStumm> LoadedMutes;
    // The fleet.
    std::string Announced;
    std::vector<TNachbar> Fleet;
    // Set when Fleet takes on other contents and cleared by TakeFleet, so the owner hears of
    // changes and not of each heartbeat.
    bool FleetChanged = false;

    // Expects the mutex to be held already. The writer's own Report takes the lock itself; calling
    // that one from under the lock would deadlock, as std::mutex is not recursive.
    void Report(bool Error, std::string Text) { Reports.push_back({Error, std::move(Text)}); }
    // Takes the lock itself, so the caller must not hold it. A full queue turns the new record
    // away and keeps those that wait. A batch that Loop puts back after a lost connection does not
    // pass through here and may lift the queue above MaxQueued for a while.
    void Push(TAuftrag Job) {
        std::lock_guard lock(Mutex);
        if (Queue.size() >= MaxQueued || State == TZustand::Refused) {
            ++Dropped;
            return;
        }
        Queue.push_back(std::move(Job));
        Wake.notify_one();
    }
};

// Owns the thread and the database connection. Qt allows a connection to be used just in the
// thread that made it, so the methods that touch the database run inside Run, and the owner
// reaches them through TShared alone.
class TAblage::TWriter {
public:
    TWriter(const TOptions& Options, std::shared_ptr<TShared> Shared)
        : FOptions(Options), FShared(std::move(Shared)),
          FDialect(Options.Address.Art == TDatenbankadresse::TArt::Sqlite ? Schema::TDialect::Sqlite
                                                                          : Schema::TDialect::Postgres) {
        // Qt keeps connections by name for the whole process, and adding a name twice replaces the
        // first one. The counter gives each writer its own: putt-ablage-1, putt-ablage-2.
        static std::atomic<int> count{0};
        FConnection = QStringLiteral("putt-ablage-%1").arg(++count);
        // Started last, when the connection's name and the other members are set, because Run uses
        // them at once.
        FThread = std::thread([this] { Run(); });
    }
    ~TWriter() {
        {
            // Stop is set under the lock so that it cannot fall between the writer's look at its
            // wait condition and its going to sleep, where the wake-up would be missed.
            std::lock_guard lock(FShared->Mutex);
            FShared->Stop = true;
        }
        FShared->Wake.notify_all();
        // Waits until Loop returns. With a connection that is after the queue and the table states
        // have been worked off, without one as soon as Loop sees Stop.
        FThread.join();
    }

private:
    void Run() {
        // Where cores are short the motion step comes first: on Linux a
        // thread's nice value is its own, so only the writer yields.
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), WriterNice);
        {
            // The block around this handle ends before removeDatabase below: Qt wants no handle or
            // query left on a connection when its name is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(
                FDialect == Schema::TDialect::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                FConnection);
            Configure(db);
            const TOffen first = Open(db);
            {
                // Outcome and state change under one lock, so the constructor, woken by Done,
                // finds both of them set.
                std::lock_guard lock(FShared->Mutex);
                FShared->Opened = first;
                if (first == TOffen::Ok)
                    FShared->State = TZustand::Ok;
                else if (first == TOffen::Refused)
                    FShared->State = TZustand::Refused;
                else
                    FShared->State = TZustand::Retrying;
            }
            FShared->Done.notify_all();
            // After the notification on purpose: the constructor returns without waiting for the
            // rounds, and the owner collects them bit by bit with TakeRounds.
            if (first == TOffen::Ok)
                LoadRounds(db);
            Loop(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(FConnection);
    }

    void Configure(QSqlDatabase& Db) {
        const TDatenbankadresse& a = FOptions.Address;
        if (FDialect == Schema::TDialect::Sqlite) {
            Db.setDatabaseName(QString::fromStdString(a.Path));
            // Another connection may hold the file's write lock; SQLite then waits up to 5000 ms
            // before a statement fails as busy.
            Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            return;
        }
        // An empty host, user or password and a port of 0 are left unset, so the PostgreSQL client
        // library applies its own defaults.
        if (!a.Host.empty())
            Db.setHostName(QString::fromStdString(a.Host));
        if (a.Port != 0)
            Db.setPort(a.Port);
        if (!a.User.empty())
            Db.setUserName(QString::fromStdString(a.User));
        if (!a.Password.empty())
            Db.setPassword(QString::fromStdString(a.Password));
        Db.setDatabaseName(QString::fromStdString(a.Name));
        QStringList options;
        bool timeout = false;
        // The address's own parameters are passed on as key=value. A connect_timeout among them is
        // remembered, so the default below does not compete with it.
        for (const auto& [key, value] : a.Parameters) {
            options << QString::fromStdString(key + "=" + value);
            timeout = timeout || key == "connect_timeout";
        }
        // A server that does not answer must not hold up the start for long.
        if (!timeout)
            options << QStringLiteral("connect_timeout=5");
        Db.setConnectOptions(options.join(';'));
    }

    // Opens and brings the schema to Schema::Current; the reason goes to the reports.
    TOffen Open(QSqlDatabase& Db) {
        // SQLite creates a missing file but no missing folder, so the folder is made first. mkpath
        // also succeeds if it is already there.
        if (FDialect == Schema::TDialect::Sqlite) {
            const QFileInfo file(QString::fromStdString(FOptions.Address.Path));
            if (!QDir().mkpath(file.absolutePath()))
                return Fail(TOffen::Unavailable,
                            "Ordner " + file.absolutePath().toStdString() + " lässt sich nicht anlegen");
        }
        if (!Db.open())
            return Fail(TOffen::Unavailable, "nicht zu öffnen: " + Db.lastError().text().toStdString());
        std::string why;
        // A connection that opens but cannot be migrated is closed again: after any outcome other
        // than Ok, the database is left closed for the next attempt.
        const TOffen migrated = Migrate(Db, why);
        if (migrated != TOffen::Ok) {
            Db.close();
            return Fail(migrated, why);
        }
        return TOffen::Ok;
    }

    // Keeps the reason and passes the outcome through, so callers can return it in one line. It
    // takes the lock; Loop therefore releases its own before calling Open.
    TOffen Fail(TOffen Outcome, const std::string& Why) {
        std::lock_guard lock(FShared->Mutex);
        FShared->OpenError = "Datenbank " + FOptions.Address.Shown() + ": " + Why;
        return Outcome;
    }

    // Whether the database still answers: what tells a refused statement from a lost connection.
    bool Answers(QSqlDatabase& Db) {
        if (!Db.isOpen())
            return false;
        QSqlQuery q(Db);
        return q.exec(QStringLiteral("SELECT 1")) && q.next();
    }

    // Brings the schema up to date inside one transaction, so an upgrade that fails halfway leaves
    // the old version. Refused means that the database answers but cannot be used as it is;
    // Unavailable means that a later attempt may succeed.
    TOffen Migrate(QSqlDatabase& Db, std::string& Why) {
        QSqlQuery q(Db);
        // The error text is read before the rollback, and the question whether the database still
        // answers comes after it: PostgreSQL refuses further statements, a SELECT 1 included, in a
        // transaction that has failed.
        const auto failed = [&](const QSqlQuery& Query, const char* What) {
            Why = std::string(What) + ": " + Query.lastError().text().toStdString();
            Db.rollback();
            return Answers(Db) ? TOffen::Refused : TOffen::Unavailable;
        };
        const bool sqlite = FDialect == Schema::TDialect::Sqlite;
        // Taken at once, so that two servers starting together upgrade one after the other.
        if (sqlite ? !q.exec(QStringLiteral("BEGIN IMMEDIATE")) : !Db.transaction())
            return failed(q, "keine Transaktion");
        if (sqlite) {
            // A file that is no database fails here, before anything is written.
            if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
                return failed(q, "keine SQLite-Datenbank");
        } else {
            // Servers that ask for the same number wait for each other here. The lock belongs to
            // the transaction, so commit and rollback both release it and no unlock is needed.
            if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7287888)")))
                return failed(q, "keine Sperre");
            if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables"
                                       " WHERE table_schema = current_schema()")))
                return failed(q, "keine Tabellenliste");
        }
        // Three cases follow from the names. With putt_schema the version is read; with other
        // putt_ tables alone the database is refused untouched; with neither the version stays 0
        // and the tables are created. Foreign tables without the prefix do not matter.
        bool ours = false, versioned = false;
        while (q.next()) {
            const QString name = q.value(0).toString();
            ours = ours || name.startsWith(QStringLiteral("putt_"));
            versioned = versioned || name == QStringLiteral("putt_schema");
        }
        int version = 0;
        if (versioned) {
            if (!q.exec(QStringLiteral("SELECT version FROM putt_schema")))
                return failed(q, "Version nicht lesbar");
            // toInt clears the flag for NULL or text that is no number. Together with the row
            // count this catches an empty table, a second row and a version below 1.
            bool number = false;
            int rows = 0;
            while (q.next()) {
                version = q.value(0).toInt(&number);
                ++rows;
            }
            if (rows != 1 || !number || version < 1) {
                Why = "putt_schema ist beschädigt (eine Zeile mit einer Version ab 1 erwartet)";
                Db.rollback();
                return TOffen::Refused;
            }
        } else if (ours) {
            Why = "Tabellen putt_* ohne putt_schema: nicht von diesem Programm, bleibt unverändert";
            Db.rollback();
            return TOffen::Refused;
        }
        if (version > Schema::Current) {
            Why = "Schema-Version " + std::to_string(version) + " ist neuer als diese (" +
                  std::to_string(Schema::Current) + "): ein neueres Programm hat sie angelegt";
            Db.rollback();
            return TOffen::Refused;
        }
        // Applies the missing steps one by one: from version 2 to a Current of 4 it runs steps 3
        // and 4, and an up-to-date database runs none. The version is set with UPDATE, so step 1
        // has to leave a row in putt_schema; without one, the next start would refuse the
        // database.
        for (int step = version + 1; step <= Schema::Current; ++step) {
            for (const std::string& statement : Schema::Migration(step, FDialect))
                if (!q.exec(QString::fromStdString(statement)))
                    return failed(q, "Umstellung auf Version fehlgeschlagen");
            q.prepare(QStringLiteral("UPDATE putt_schema SET version = ?"));
            q.addBindValue(step);
            if (!q.exec())
                return failed(q, "Version nicht zu schreiben");
        }
        if (!Db.commit())
            return failed(q, "Abschluss fehlgeschlagen");
        // Both settings come after the commit because SQLite does not switch to WAL or change
        // synchronous inside a transaction. synchronous holds for the connection alone, so it is
        // set again at each opening.
        if (sqlite) {
            // Kill -9 loses no committed transaction with WAL and NORMAL; only a power cut may lose the last
            // ones.
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        // Reported for a real upgrade, say from 2 to 4; a newly created database (0) and one
        // already current stay quiet.
        if (version != 0 && version != Schema::Current)
            Report(false, "Datenbank von Version " + std::to_string(version) + " auf " +
                              std::to_string(Schema::Current) + " umgestellt");
        return TOffen::Ok;
    }

    void Report(bool Error, std::string Text) {
        std::lock_guard lock(FShared->Mutex);
        FShared->Report(Error, std::move(Text));
    }

    // Every whole round at first; then those of other servers since the last read.
    // Whole rounds up to the newest there is now, in chunks: a database of
    // years holds millions, and the start's loads (tables, bans, mutes) are
    // served between two chunks instead of after the last.
    bool LoadRounds(QSqlDatabase& Db) {
        // Later readings leave out this server's rows, so a round the owner has already counted
        // does not come back from the database.
        const bool first = FLastRound < 0;
        std::int64_t ceiling = std::max<std::int64_t>(FLastRound, 0);
        {
            // Our own later rounds are added as they end; only the others' are read again.
            QSqlQuery top(Db);
            // MAX over an empty table is NULL, which reads as 0, so the range below is empty.
            // Fixing the upper end first keeps the loop finite while other servers go on adding
            // rounds.
            if (top.exec(QStringLiteral("SELECT MAX(id) FROM putt_rounds")) && top.next())
                ceiling = std::max<std::int64_t>(ceiling, top.value(0).toLongLong());
        }
        std::int64_t at = std::max<std::int64_t>(FLastRound, 0);
        bool read = true;
        for (bool more = true; more;) {
            QSqlQuery q(Db);
            q.setForwardOnly(true);
            // Continues behind the last id seen instead of using an offset, so a late chunk costs
            // no more than an early one. The third placeholder is there just for later readings,
            // and its value is bound under the same condition.
            q.prepare(
                QStringLiteral("SELECT table_name, set_name, set_digest, name, strokes, holes, finished, id"
                               " FROM putt_rounds WHERE whole = 1 AND id > ? AND id <= ?") +
                (first ? QString() : QStringLiteral(" AND server <> ?")) +
                QStringLiteral(" ORDER BY id LIMIT %1").arg(RoundsChunk));
            q.addBindValue(qlonglong(at));
            q.addBindValue(qlonglong(ceiling));
            if (!first)
                q.addBindValue(Utf8(FOptions.Server));
            std::vector<TRunde> rounds;
            read = q.exec();
            if (!read) {
                Report(true, "Bestenliste nicht zu lesen: " + q.lastError().text().toStdString());
                break;
            }
            while (q.next()) {
                rounds.push_back({FromUtf8(q.value(0)), FromUtf8(q.value(1)), FromUtf8(q.value(2)),
                                  FromWire(q.value(3)), q.value(4).toInt(), q.value(5).toInt(), true,
                                  q.value(6).toLongLong()});
                at = std::max<std::int64_t>(at, q.value(7).toLongLong());
            }
            more = rounds.size() == RoundsChunk;
            {
                std::lock_guard lock(FShared->Mutex);
                // The first reading creates the list even without rounds, so the owner can tell
                // "read, none there" from "not read yet". Later readings without a find leave it
                // alone. Rounds not yet collected stay, and new ones are added behind them.
                if (!rounds.empty() || first) {
                    if (!FShared->Rounds)
                        FShared->Rounds.emplace();
                    for (TRunde& r : rounds)
                        FShared->Rounds->push_back(std::move(r));
                }
            }
            if (more)
                ServeLoad(Db);
        }
        // After a whole reading the next one starts above the ceiling; after a failed one it
        // starts behind the last row that was read, so rounds already handed over are not read
        // twice.
        FLastRound = read ? ceiling : at;
        return read;
    }

    // A load the owner waits for, between two chunks of rounds.
    void ServeLoad(QSqlDatabase& Db) {
        {
            std::lock_guard lock(FShared->Mutex);
            if (FShared->Load == TShared::TLoad::None)
                return;
        }
        // Called without the lock, which RunLoad takes itself. Load is cleared afterwards so that
        // Loop does not run the same load again.
        RunLoad(Db, true);
        std::lock_guard lock(FShared->Mutex);
        FShared->Load = TShared::TLoad::None;
        FShared->LoadDone = true;
        FShared->Done.notify_all();
    }

    // This server's heartbeat, the others' listing and their new rounds.
    bool Heartbeat(QSqlDatabase& Db, std::string& Why) {
        std::string announced;
        {
            std::lock_guard lock(FShared->Mutex);
            announced = FShared->Announced;
        }
        // SQL text that goes into the statement itself, not a bound value. Writing seen and
        // judging its age thus use the same expression, matched to the dialect.
        const QString now = QString::fromStdString(Schema::NowMs(FDialect));
        QSqlQuery q(Db);
        // One row for each fleet and server: the first heartbeat inserts it, later ones renew seen
        // and tables.
        q.prepare(
            "INSERT INTO putt_fleet (fleet, server, seen, tables) VALUES (?, ?, " + now +
            ", ?) ON CONFLICT (fleet, server) DO UPDATE SET seen = excluded.seen, tables = excluded.tables");
        q.addBindValue(Utf8(FOptions.Fleet));
        q.addBindValue(Utf8(FOptions.Server));
        q.addBindValue(Wire(announced));
        if (!q.exec()) {
            Why = q.lastError().text().toStdString();
            return false;
        }
        // A neighbour counts while its heartbeat is younger than StaleMs. With a StaleMs of 15000
        // and a time of 100000, a row seen at 85001 is listed and one seen at 85000 is not. The
        // fixed order lets the comparison below notice real changes alone.
        q.prepare("SELECT server, tables FROM putt_fleet WHERE fleet = ? AND server <> ? AND seen > " + now +
                  " - ? ORDER BY server");
        q.addBindValue(Utf8(FOptions.Fleet));
        q.addBindValue(Utf8(FOptions.Server));
        q.addBindValue(qlonglong(FOptions.StaleMs));
        if (!q.exec()) {
            Why = q.lastError().text().toStdString();
            return false;
        }
        std::vector<TNachbar> fleet;
        while (q.next())
            fleet.push_back({FromUtf8(q.value(0)), FromWire(q.value(1))});
        {
            std::lock_guard lock(FShared->Mutex);
            if (fleet != FShared->Fleet) {
                FShared->Fleet = std::move(fleet);
                FShared->FleetChanged = true;
            }
        }
        if (!LoadRounds(Db)) {
            Why = "Runden der Flotte nicht zu lesen";
            return false;
        }
        return true;
    }

    // A clean stop takes this server out of the fleet at once.
    void LeaveFleet(QSqlDatabase& Db) {
        QSqlQuery q(Db);
        q.prepare(QStringLiteral("DELETE FROM putt_fleet WHERE fleet = ? AND server = ?"));
        q.addBindValue(Utf8(FOptions.Fleet));
        q.addBindValue(Utf8(FOptions.Server));
        // The result is not needed: a row that stays behind is no longer renewed and drops out of
        // the others' lists after StaleMs.
        q.exec();
    }

    // Runs until Stop and holds the lock except around database work. Each pass goes in a fixed
    // order: reconnect if due, answer a load, check for the stop, heartbeat, then one batch. A
    // load therefore waits for one batch at most, not for the whole queue.
    void Loop(QSqlDatabase& Db) {
        std::int64_t pause = FOptions.RetryMs;
        auto retryAt = TSteady::now() + std::chrono::milliseconds(pause);
        // Read without the lock, which is fine here: Run has set the state in this same thread,
        // and no other thread changes it.
        bool connected = FShared->State == TZustand::Ok;
        // Remembers whether the rounds have had their first reading; Run does it if the first
        // attempt succeeded, otherwise the first successful reconnect does.
        bool everConnected = connected;
        const bool fleet = !FOptions.Fleet.empty();
        // Already due, so a server in a fleet shows itself in its first pass with a connection
        // instead of one interval later.
        auto beatAt = TSteady::now();
        std::vector<TAuftrag> batch;
        std::unique_lock lock(FShared->Mutex);
        // The connection is gone: what was read of the fleet is no longer known.
        const auto lost = [&](const std::string& Why) {
            FShared->Report(true, "Datenbank " + FOptions.Address.Shown() + " verloren: " + Why +
                                      "; neuer Versuch in " + std::to_string(pause / 1000) + " s");
            Db.close();
            connected = false;
            FShared->State = TZustand::Retrying;
            retryAt = TSteady::now() + std::chrono::milliseconds(pause);
            // TakeFleet then hands the owner an empty list, so it stops offering neighbours nobody
            // can vouch for.
            if (!FShared->Fleet.empty()) {
                FShared->Fleet.clear();
                FShared->FleetChanged = true;
            }
        };
        for (;;) {
            const auto work = [&] {
                return FShared->Stop || FShared->Load != TShared::TLoad::None ||
                       (FShared->State != TZustand::Refused &&
                        (!FShared->Queue.empty() || !FShared->Tables.empty()));
            };
            if (FShared->State == TZustand::Refused || (connected && !fleet))
                FShared->Wake.wait(lock, work);
            else
                FShared->Wake.wait_until(lock, connected ? beatAt : retryAt, work);
            if (FShared->State == TZustand::Refused) {
                FShared->Queue.clear();
                FShared->Tables.clear();
            }
            if (!connected && FShared->State != TZustand::Refused && TSteady::now() >= retryAt) {
                lock.unlock();
                const TOffen again = Open(Db);
                lock.lock();
                if (again == TOffen::Ok) {
                    connected = true;
                    pause = FOptions.RetryMs;
                    FShared->State = TZustand::Ok;
                    FShared->Report(false, "Datenbank " + FOptions.Address.Shown() + " ist erreichbar");
                    // The lock is released for the reading, which may take many chunks; LoadRounds
                    // and ServeLoad take it themselves.
                    if (!everConnected) {
                        everConnected = true;
                        lock.unlock();
                        LoadRounds(Db);
                        lock.lock();
                    }
                } else {
                    FShared->Report(true, FShared->OpenError + (again == TOffen::Refused
                                                                    ? "; es wird nichts mehr gespeichert"
                                                                    : "; neuer Versuch später"));
                    if (again == TOffen::Refused) {
                        FShared->State = TZustand::Refused;
                        continue;
                    }
                    // The pause doubles up to its limit: with a RetryMs of 1000 and a MaxRetryMs
                    // of 60000 it goes 2000, 4000 and so on to 32000, then 60000. A successful
                    // connection sets it back to RetryMs.
                    pause = std::min(pause * 2, FOptions.MaxRetryMs);
                    retryAt = TSteady::now() + std::chrono::milliseconds(pause);
                }
            }
            // Answered without a connection too, with empty lists: the owner waits for LoadDone
            // without a time limit and would otherwise hang.
            if (FShared->Load != TShared::TLoad::None) {
                lock.unlock();
                RunLoad(Db, connected);
                lock.lock();
                FShared->Load = TShared::TLoad::None;
                FShared->LoadDone = true;
                FShared->Done.notify_all();
            }
            // With a connection, a stop first lets the remaining batches through; without one
            // there is nowhere to write them, so the loop ends at once.
            if (FShared->Stop && (!connected || (FShared->Queue.empty() && FShared->Tables.empty()))) {
                if (connected && fleet) {
                    lock.unlock();
                    LeaveFleet(Db);
                }
                return;
            }
            if (!connected)
                continue;
            if (fleet && TSteady::now() >= beatAt) {
                // Set before the work, so the interval runs from start to start and a slow
                // heartbeat does not push back the following ones.
                beatAt = TSteady::now() + std::chrono::milliseconds(FOptions.HeartbeatMs);
                lock.unlock();
                std::string why;
                const bool beat = Heartbeat(Db, why);
                const bool alive = beat || Answers(Db);
                lock.lock();
                // The database answers but refused the heartbeat: that is reported, and the pass
                // goes on to write its batch. Without an answer the connection counts as lost.
                if (!beat && alive)
                    FShared->Report(true, "Flotte: " + why);
                else if (!beat) {
                    lost(why);
                    continue;
                }
            }
            batch.clear();
            // The queue goes first, and table states fill what room is left. If a batch takes 100
            // and 98 jobs wait, two table states go along; with 100 or more jobs the states wait
            // for a later batch.
            while (!FShared->Queue.empty() && batch.size() < BatchSize) {
                batch.push_back(std::move(FShared->Queue.front()));
                FShared->Queue.pop_front();
            }
            // Table states after the queue: a Forget queued before a newer Save stays before it.
            while (!FShared->Tables.empty() && batch.size() < BatchSize) {
                batch.emplace_back(std::move(FShared->Tables.begin()->second));
                FShared->Tables.erase(FShared->Tables.begin());
            }
            if (batch.empty())
                continue;
            // Set before the lock is released: the records have left the queue but are not written
            // yet, and Flush and Queued must still see them.
            FShared->Holding = batch.size();
            lock.unlock();
            std::string why;
            const bool written = WriteBatch(Db, batch, why);
            const bool alive = written || Answers(Db);
            lock.lock();
            FShared->Holding = 0;
            // A batch the database refuses is not put back, since it would fail again and hold up
            // what comes after it. The batch is one transaction, so a single bad record takes the
            // others with it.
            if (!written && alive) {
                FShared->Report(true,
                                "Datenbank: " + std::to_string(batch.size()) + " Einträge verworfen: " + why);
            } else if (!written) {
                // Lost connection: the batch goes back in front, a table's newer state wins.
                for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
                    // Going backwards keeps the order: C, B and A pushed to the front one after
                    // the other stand as A, B, C again. try_emplace does nothing if the owner has
                    // saved the table anew in the meantime.
                    if (auto* table = std::get_if<TTischAbzug>(&*it)) {
                        FShared->Tables.try_emplace(table->Table, std::move(*table));
                        continue;
                    }
                    FShared->Queue.push_front(std::move(*it));
                }
                lost(why);
            }
            // For Flush, which checks again whether anything is still waiting.
            FShared->Done.notify_all();
        }
    }

    // Writes all of the batch or none of it. On false the transaction has been rolled back or
    // never began, and Why holds the database's text; the caller decides whether the records are
    // put back.
    bool WriteBatch(QSqlDatabase& Db, const std::vector<TAuftrag>& Batch, std::string& Why) {
        if (!Db.transaction()) {
            Why = Db.lastError().text().toStdString();
            return false;
        }
        QSqlQuery q(Db);
        const QString server = Utf8(FOptions.Server);
        for (const TAuftrag& job : Batch) {
            if (const auto* h = std::get_if<TLoch>(&job)) {
                q.prepare(QStringLiteral("INSERT INTO putt_holes (server, table_name, set_name, set_digest,"
                                         " hole, name, strokes, par, holed, finished)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                // Values are bound by position, so this list must follow the column list above
                // exactly; the same holds for the other kinds of record.
                for (const QVariant& v : {QVariant(server), QVariant(Utf8(h->Table)), QVariant(Utf8(h->Set)),
                                          QVariant(Utf8(h->Digest)), QVariant(h->Hole),
                                          QVariant(Wire(h->Name)), QVariant(h->Strokes), QVariant(h->Par),
                                          QVariant(h->Holed ? 1 : 0), QVariant(qlonglong(h->Finished))})
                    q.addBindValue(v);
            } else if (const auto* r = std::get_if<TRunde>(&job)) {
                // whole is stored as 1 or 0, a form both dialects take, and LoadRounds picks its
                // rows by whole = 1.
                q.prepare(QStringLiteral("INSERT INTO putt_rounds (server, table_name, set_name, set_digest,"
                                         " name, strokes, holes, whole, finished)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariant& v :
                     {QVariant(server), QVariant(Utf8(r->Table)), QVariant(Utf8(r->Set)),
                      QVariant(Utf8(r->Digest)), QVariant(Wire(r->Name)), QVariant(r->Strokes),
                      QVariant(r->Holes), QVariant(r->Whole ? 1 : 0), QVariant(qlonglong(r->Finished))})
                    q.addBindValue(v);
            } else if (const auto* b = std::get_if<TSperre>(&job)) {
                // Bans carry no server, unlike the other records: each server on this database
                // reads them with LoadBans.
                q.prepare(QStringLiteral("INSERT INTO putt_bans (prefix, until, reason, who, made, name)"
                                         " VALUES (?, ?, ?, ?, ?, ?)"));
                for (const QVariant& v :
                     {QVariant(Utf8(b->Prefix)), QVariant(qlonglong(b->Until)), QVariant(Wire(b->Reason)),
                      QVariant(Wire(b->Who)), QVariant(qlonglong(b->Made)), QVariant(Wire(b->Name))})
                    q.addBindValue(v);
            } else if (const auto* m = std::get_if<TStumm>(&job)) {
                // One row for each server, scope and address: muting an address again replaces the
                // end, the name and the time instead of adding a second row.
                q.prepare(QStringLiteral("INSERT INTO putt_mutes (server, scope, address, until, who, made)"
                                         " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (server, scope, address)"
                                         " DO UPDATE SET until = excluded.until, who = excluded.who,"
                                         " made = excluded.made"));
                for (const QVariant& v :
                     {QVariant(server), QVariant(Utf8(m->Scope)), QVariant(Utf8(m->Address)),
                      QVariant(qlonglong(m->Until)), QVariant(Wire(m->Who)), QVariant(qlonglong(m->Made))})
                    q.addBindValue(v);
            } else if (const auto* u = std::get_if<TLaut>(&job)) {
                q.prepare(
                    QStringLiteral("DELETE FROM putt_mutes WHERE server = ? AND scope = ? AND address = ?"));
                for (const QVariant& v :
                     {QVariant(server), QVariant(Utf8(u->Scope)), QVariant(Utf8(u->Address))})
                    q.addBindValue(v);
            } else if (const auto* l = std::get_if<TAufhebung>(&job)) {
                q.prepare(QStringLiteral("DELETE FROM putt_bans WHERE prefix = ?"));
                q.addBindValue(Utf8(l->Prefix));
            } else if (const auto* f = std::get_if<TVergessen>(&job)) {
                q.prepare(QStringLiteral("DELETE FROM putt_tables WHERE server = ? AND table_name = ?"));
                q.addBindValue(server);
                q.addBindValue(Utf8(f->Table));
            } else if (const auto* t = std::get_if<TTischAbzug>(&job)) {
                // Keeps the newest state of a table, not a history: a second save overwrites the
                // first row.
                q.prepare(QStringLiteral("INSERT INTO putt_tables (server, table_name, saved, state)"
                                         " VALUES (?, ?, ?, ?) ON CONFLICT (server, table_name)"
                                         " DO UPDATE SET saved = excluded.saved, state = excluded.state"));
                for (const QVariant& v : {QVariant(server), QVariant(Utf8(t->Table)),
                                          QVariant(qlonglong(t->Saved)), QVariant(Wire(t->State))})
                    q.addBindValue(v);
            }
            if (!q.exec()) {
                Why = q.lastError().text().toStdString();
                Db.rollback();
                return false;
            }
        }
        if (!Db.commit()) {
            Why = Db.lastError().text().toStdString();
            Db.rollback();
            return false;
        }
        return true;
    }

    // Reads what the owner asked for and puts it into TShared; the caller then clears Load and
    // sets LoadDone. Must be called without the lock. Without a connection, or if the query is
    // refused, the list is empty, and a refused query also leaves a report.
    void RunLoad(QSqlDatabase& Db, bool Connected) {
        std::vector<TTischAbzug> tables;
        std::vector<TSperre> bans;
        std::vector<TStumm> mutes;
        TShared::TLoad what;
        std::int64_t now;
        {
            std::lock_guard lock(FShared->Mutex);
            what = FShared->Load;
            now = FShared->LoadNow;
        }
        QSqlQuery q(Db);
        q.setForwardOnly(true);
        if (Connected && what == TShared::TLoad::Tables) {
            q.prepare(QStringLiteral("SELECT table_name, saved, state FROM putt_tables WHERE server = ?"
                                     " ORDER BY table_name"));
            q.addBindValue(Utf8(FOptions.Server));
            if (q.exec())
                while (q.next())
                    tables.push_back({FromUtf8(q.value(0)), q.value(1).toLongLong(), FromWire(q.value(2))});
        } else if (Connected && what == TShared::TLoad::Bans) {
            // An until of 0 never ends. With a Now of 1000, bans with 0 and 1001 are returned and
            // one with 1000 is not; mutes follow the same rule.
            q.prepare(QStringLiteral("SELECT prefix, until, reason, who, made, name FROM putt_bans"
                                     " WHERE until = 0 OR until > ? ORDER BY id"));
            q.addBindValue(qlonglong(now));
            if (q.exec())
                while (q.next())
                    bans.push_back({FromUtf8(q.value(0)), q.value(1).toLongLong(), FromWire(q.value(2)),
                                    FromWire(q.value(3)), q.value(4).toLongLong(), FromWire(q.value(5))});
        } else if (Connected && what == TShared::TLoad::Mutes) {
            q.prepare(
                QStringLiteral("SELECT scope, address, until, who, made FROM putt_mutes"
                               " WHERE server = ? AND (until = 0 OR until > ?) ORDER BY scope, address"));
            q.addBindValue(Utf8(FOptions.Server));
            q.addBindValue(qlonglong(now));
            if (q.exec())
                while (q.next())
                    mutes.push_back({FromUtf8(q.value(0)), FromUtf8(q.value(1)), q.value(2).toLongLong(),
                                     FromWire(q.value(3)), q.value(4).toLongLong()});
        }
        if (Connected && q.lastError().isValid())
            Report(true, "Datenbank nicht zu lesen: " + q.lastError().text().toStdString());
        std::lock_guard lock(FShared->Mutex);
        // All three lists are replaced, so nothing of an earlier load stays behind in the two not
        // asked for.
        FShared->LoadedTables = std::move(tables);
        FShared->LoadedBans = std::move(bans);
        FShared->LoadedMutes = std::move(mutes);
    }

    TOptions FOptions;
    std::shared_ptr<TShared> FShared;
    Schema::TDialect FDialect;
    QString FConnection;
    std::int64_t FLastRound = -1; // the newest round read; -1: none read yet
    std::thread FThread;
};

// Waits for the writer's first attempt to open, then decides. A refused database throws
// TAblageError, and a SQLite file that cannot be opened throws TAblageUnavailable. An unreachable
// PostgreSQL server does not stop the start: the writer tries again while records wait. Without a
// database there is no writer, and the other calls do nothing or return empty results.
TAblage::TAblage(const TOptions& Options)
    : FAddress(Options.Address), FKeeps(Options.Address.Art != TDatenbankadresse::TArt::None),
      FShared(std::make_shared<TShared>()) {
    if (!FKeeps) {
        FShared->State = TZustand::None;
        return;
    }
    FWriter = std::make_unique<TWriter>(Options, FShared);
    std::unique_lock lock(FShared->Mutex);
    FShared->Done.wait(lock, [&] { return FShared->Opened.has_value(); });
    const TOffen opened = *FShared->Opened;
    // Copied under the lock, because the writer's next attempt may overwrite the text.
    const std::string why = FShared->OpenError;
    lock.unlock();
    if (opened == TOffen::Ok)
        return;
    const bool sqlite = Options.Address.Art == TDatenbankadresse::TArt::Sqlite;
    if (opened == TOffen::Refused || sqlite) {
        // The thread is joined before the exception leaves; the destructor does not run for an
        // object whose constructor throws.
        FWriter.reset();
        if (opened == TOffen::Refused)
            throw TAblageError(why + "; sie bleibt unverändert");
        throw TAblageUnavailable(why);
    }
    lock.lock();
    FShared->Report(true, why + "; neuer Versuch später, bis dahin wartet, was zu speichern ist");
}

TAblage::~TAblage() {
    // Without a connection there is nothing to wait for: what waits is lost (the owner logs Queued first).
    if (FWriter && State() == TZustand::Ok)
        Flush(5000);
    FWriter.reset();
}

// Copies the record into the queue and returns without waiting for the database; the same goes for
// the other Write methods, Lift and Unmute. A failure shows up later in TakeReports.
void TAblage::Write(const TLoch& Hole) {
    if (FKeeps)
        FShared->Push(Hole);
}

void TAblage::Write(const TRunde& Round) {
    if (FKeeps)
        FShared->Push(Round);
}

void TAblage::Write(const TSperre& Ban) {
    if (FKeeps)
        FShared->Push(Ban);
}

// Goes through the queue like the bans themselves, so a ban written just before is stored first
// and then deleted.
void TAblage::Lift(const std::string& Prefix) {
    if (FKeeps)
        FShared->Push(TAufhebung{Prefix});
}

void TAblage::Write(const TStumm& Mute) {
    if (FKeeps)
        FShared->Push(Mute);
}

void TAblage::Unmute(const std::string& Scope, const std::string& Address) {
    if (FKeeps)
        FShared->Push(TLaut{Scope, Address});
}

void TAblage::Forget(const std::string& Table) {
    if (!FKeeps)
        return;
    {
        std::lock_guard lock(FShared->Mutex);
        // A state still waiting must go as well: Loop writes table states after the queue, so it
        // would bring the row back right after the deletion. The block ends before Push because
        // Push takes the same lock.
        FShared->Tables.erase(Table);
    }
    FShared->Push(TVergessen{Table});
}

void TAblage::Save(const TTischAbzug& Table) {
    if (!FKeeps)
        return;
    std::lock_guard lock(FShared->Mutex);
    if (FShared->State == TZustand::Refused)
        return;
    // A newer state replaces one still waiting, so ten saves between two batches cost one write.
    // The map holds one entry for each table and is not counted against MaxQueued.
    FShared->Tables.insert_or_assign(Table.Table, Table);
    FShared->Wake.notify_one();
}

// Waits until nothing is queued, held back or being written, and returns false if the time runs
// out first. True means that nothing waits any more, not that each record was stored: a batch the
// database refused is gone too.
bool TAblage::Flush(std::int64_t TimeoutMs) {
    if (!FKeeps)
        return true;
    std::unique_lock lock(FShared->Mutex);
    return FShared->Done.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] {
        return FShared->Queue.empty() && FShared->Tables.empty() && FShared->Holding == 0;
    });
}

// Hands the request to the writer and blocks until it is answered. There is one slot for requests,
// so the three loads must not be called from several threads at once. An empty result can also
// mean that there was no connection or that the read failed; a failed read is in the reports.
std::vector<TTischAbzug> TAblage::LoadTables() {
    if (!FKeeps)
        return {};
    std::unique_lock lock(FShared->Mutex);
    FShared->Load = TShared::TLoad::Tables;
    FShared->LoadDone = false;
    FShared->Wake.notify_one();
    FShared->Done.wait(lock, [&] { return FShared->LoadDone; });
    return std::move(FShared->LoadedTables);
}

// Now is the time against which expired bans are left out; it is stored together with the request,
// under the same lock.
std::vector<TSperre> TAblage::LoadBans(std::int64_t Now) {
    if (!FKeeps)
        return {};
    std::unique_lock lock(FShared->Mutex);
    FShared->Load = TShared::TLoad::Bans;
    FShared->LoadNow = Now;
    FShared->LoadDone = false;
    FShared->Wake.notify_one();
    FShared->Done.wait(lock, [&] { return FShared->LoadDone; });
    return std::move(FShared->LoadedBans);
}

std::vector<TStumm> TAblage::LoadMutes(std::int64_t Now) {
    if (!FKeeps)
        return {};
    std::unique_lock lock(FShared->Mutex);
    FShared->Load = TShared::TLoad::Mutes;
    FShared->LoadNow = Now;
    FShared->LoadDone = false;
    FShared->Wake.notify_one();
    FShared->Done.wait(lock, [&] { return FShared->LoadDone; });
    return std::move(FShared->LoadedMutes);
}

// Hands over at most MaxRoundsTaken rounds a call, so a large database does not stall the owner in
// one go. With 2500 waiting and a limit of 1000, the calls return 1000, 1000 and 500, and then
// nullopt until more are read.
std::optional<std::vector<TRunde>> TAblage::TakeRounds() {
    std::lock_guard lock(FShared->Mutex);
    if (!FShared->Rounds || FShared->Rounds->size() <= MaxRoundsTaken)
        return std::exchange(FShared->Rounds, std::nullopt);
    // The board's order does not depend on the order rounds come in: the newest read go first.
    std::vector<TRunde>& waiting = *FShared->Rounds;
    std::vector<TRunde> part(std::make_move_iterator(waiting.end() - std::ptrdiff_t(MaxRoundsTaken)),
                             std::make_move_iterator(waiting.end()));
    waiting.resize(waiting.size() - MaxRoundsTaken);
    return part;
}

std::vector<TAblage::TMeldung> TAblage::TakeReports() {
    std::lock_guard lock(FShared->Mutex);
    // Refused records are only counted as they occur and become one line here, so a long outage
    // does not fill the reports with a line for each of them.
    if (FShared->Dropped > 0) {
        FShared->Report(true, "Datenbank: " + std::to_string(FShared->Dropped) +
                                  " Einträge verworfen, die Warteschlange war voll");
        FShared->Dropped = 0;
    }
    return std::exchange(FShared->Reports, {});
}

void TAblage::Announce(const std::string& Tables) {
    if (!FKeeps)
        return;
    std::lock_guard lock(FShared->Mutex);
    // Wakes nobody: the text goes out with the next heartbeat, and outside a fleet it is not sent.
    FShared->Announced = Tables;
}

std::optional<std::vector<TAblage::TNachbar>> TAblage::TakeFleet() {
    std::lock_guard lock(FShared->Mutex);
    if (!FShared->FleetChanged)
        return std::nullopt;
    FShared->FleetChanged = false;
    // A copy, because Heartbeat compares the next listing with this one; with the list moved away,
    // an unchanged fleet would look like a change.
    return FShared->Fleet;
}

TAblage::TZustand TAblage::State() const {
    std::lock_guard lock(FShared->Mutex);
    return FShared->State;
}

// Counts all three places a record can be in: the queue, the table states and the batch being
// written.
std::size_t TAblage::Queued() const {
    std::lock_guard lock(FShared->Mutex);
    return FShared->Queue.size() + FShared->Tables.size() + FShared->Holding;
}

std::string_view TAblage::StateWord(TZustand State) {
    switch (State) {
    case TZustand::None:
        return "none";
    case TZustand::Connecting:
        return "connecting";
    case TZustand::Ok:
        return "ok";
    case TZustand::Retrying:
        return "retrying";
    case TZustand::Refused:
        return "refused";
    }
    // Reached just by a value outside the enumeration; the cases above cover its names.
    return "none";
}

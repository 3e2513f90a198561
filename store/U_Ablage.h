// The server's records in a database, written on a thread of their own so
// that the motion step never waits for a disk or a network.
//
// The constructor opens the database and checks its schema (U_Schema.h) on
// that thread and waits for the outcome: a database of a newer version, or
// one that is not ours or broken, is refused (TAblageError) and left as it
// is. A PostgreSQL server that cannot be reached is no reason not to start:
// the store says so (Reports) and keeps trying, every write waiting in its
// queue. Once connected, writes go out in batches, one transaction each;
// a batch that fails while the database still answers is dropped with an
// error line (it would fail again), one that fails because the connection
// is gone is kept and tried again after a pause (1 s, doubling to 30 s).
//
// Every member function is for the thread that made the store, which
// never blocks in it except in the constructor, Flush, and the start's
// loads (LoadTables, LoadBans).
#pragma once

#include "U_Bestenliste.h"
#include "U_Datenbankadresse.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The database is refused: newer than this program, not ours, or broken.
class TAblageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A SQLite file that cannot be made or opened (a folder missing its rights).
class TAblageUnavailable : public TAblageError {
public:
    using TAblageError::TAblageError;
};

// One player's finished hole.
struct TLoch {
    std::string Table;
    std::string Set;
    std::string Digest;
    std::int32_t Hole = 0; // from 1
    std::string Name;      // wire bytes
    std::int32_t Strokes = 0;
    std::int32_t Par = 0;
    bool Holed = false; // false: lifted
    std::int64_t Finished = 0;
};

// An address or prefix kept away.
struct TSperre {
    std::string Prefix;
    std::int64_t Until = 0; // 0: for good
    std::string Reason;
    std::string Who;
    std::int64_t Made = 0;
    std::string Name; // the player it was for (wire bytes), empty for an address
};

// An address key's CHAT refused, everywhere or at one table of this server.
struct TStumm {
    std::string Scope;      // a table's name; empty: everywhere
    std::string Address;    // the address key (Grenzen::AddressKey)
    std::int64_t Until = 0; // wall clock ms since 1970; 0: until UNMUTE
    std::string Who;
    std::int64_t Made = 0;
    bool operator==(const TStumm&) const = default;
};

// A table's last state, as the server wrote it.
struct TTischAbzug {
    std::string Table;
    std::int64_t Saved = 0;
    std::string State;
};

class TAblage {
public:
    enum class TZustand { None, Connecting, Ok, Retrying, Refused };
    static constexpr std::size_t MaxQueued = 100000;
    static constexpr std::size_t BatchSize = 500;

    struct TOptions {
        TDatenbankadresse Address;
        std::string Server; // who writes: "host:port" in a fleet, empty for a server on its own
        std::string Fleet;  // the fleet's name; empty: none
        std::int64_t HeartbeatMs = 5000;
        std::int64_t StaleMs = 15000; // a server unheard of this long is gone
        std::int64_t RetryMs = 1000;  // the first pause after a lost connection
        std::int64_t MaxRetryMs = 30000;
    };

    struct TMeldung {
        bool Error; // else a warning, or news (Ok)
        std::string Text;
    };

    // Throws TAblageError (see above), TAblageUnavailable for a SQLite file
    // that cannot be opened. An address of TArt::None makes a store that keeps nothing.
    explicit TAblage(const TOptions& Options);
    // Writes what waits, up to 5 s while connected, then closes.
    ~TAblage();
    TAblage(const TAblage&) = delete;
    TAblage& operator=(const TAblage&) = delete;

    void Write(const TLoch& Hole);
    void Write(const TRunde& Round);
    void Write(const TSperre& Ban);
    // Every ban of Prefix goes (UNBAN, and before a ban of it is written anew).
    void Lift(const std::string& Prefix);
    // A mute replaces the one of its scope and address; Unmute takes it away.
    void Write(const TStumm& Mute);
    void Unmute(const std::string& Scope, const std::string& Address);
    // Only a table's newest state is written: one still waiting is replaced.
    void Save(const TTischAbzug& Table);
    void Forget(const std::string& Table);

    // Until the queue is written, or TimeoutMs has passed: true when it was.
    bool Flush(std::int64_t TimeoutMs);

    // The server's tables as last saved, the bans still in force at Now and
    // the server's mutes still in force at Now. Empty when the database
    // cannot be reached.
    std::vector<TTischAbzug> LoadTables();
    std::vector<TSperre> LoadBans(std::int64_t Now);
    std::vector<TStumm> LoadMutes(std::int64_t Now);

    // Whole rounds the server has not yet added to its TBestenliste: every
    // one in the database after the first connection, then, in a fleet,
    // those the other servers wrote since (read with each heartbeat). At
    // most MaxRoundsTaken a call, so that a step that adds them stays short
    // however many years of rounds the database holds.
    static constexpr std::size_t MaxRoundsTaken = 5000;
    std::optional<std::vector<TRunde>> TakeRounds();

    // A fleet: what this server's heartbeat says of its tables (the TABLES
    // entries), and what the other live servers said of theirs.
    struct TNachbar {
        std::string Server; // host:port
        std::string Tables;
        bool operator==(const TNachbar&) const = default;
    };
    void Announce(const std::string& Tables);
    // The other live servers, by name, when the list changed since the last call.
    std::optional<std::vector<TNachbar>> TakeFleet();
    // What happened on the writer thread since the last call, for the log.
    std::vector<TMeldung> TakeReports();

    TZustand State() const;
    // Records waiting to be written.
    std::size_t Queued() const;
    // "none", "connecting", "ok", "retrying", "refused".
    static std::string_view StateWord(TZustand State);
    bool Keeps() const { return FKeeps; }
    const TDatenbankadresse& Address() const { return FAddress; }

private:
    struct TShared;
    class TWriter;
    TDatenbankadresse FAddress;
    bool FKeeps;
    std::shared_ptr<TShared> FShared;
    std::unique_ptr<TWriter> FWriter;
};

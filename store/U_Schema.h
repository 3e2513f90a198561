// The database's tables and how each version of them came about.
//
// The version lives in putt_schema (one row). Opening a database brings it
// from the version it has to Current in one transaction, step by step;
// every step is kept as it was released, so a database of any earlier
// version upgrades in place. Every table's name starts with "putt_", so
// the server may share a PostgreSQL database with other programs.
//
// Times are milliseconds since 1970 (UTC); names are stored as Unicode
// (the wire's Latin-1 taken over character for character).
//
//   1  putt_holes   each finished hole of each player: server, table, course
//                   set by name and digest, hole (from 1), nickname, strokes,
//                   par, holed (1) or lifted (0), time
//      putt_rounds  each finished round (a pass through the set): the
//                   sum of the strokes, the holes played, whole (no hole
//                   missed), time
//   2  putt_bans    address or prefix, until (0: for good), reason, who, made
//   3  putt_tables  each table's last state (the server's snapshot text) by
//                   server and table name
//   4  putt_fleet   each server of a fleet: fleet name, server (host:port),
//                   last heartbeat (the database's clock), its tables' listing
//   5  putt_bans    + name: the player a ban was for ('' for an address)
//      putt_mutes   each mute by server, scope (a table's name, '' for
//                   everywhere) and address key: until (0: for good), who, made
#pragma once

#include <string>
#include <vector>

namespace Schema {

enum class TDialect { Sqlite, Postgres };

inline constexpr int Current = 5;

// The statements that take a database from Version - 1 to Version (1..Current).
std::vector<std::string> Migration(int Version, TDialect Dialect);

// The database's own time in ms since 1970, as an SQL expression: the
// fleet's heartbeats are compared on one clock, whatever the servers' say.
std::string NowMs(TDialect Dialect);

} // namespace Schema

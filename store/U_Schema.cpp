/*
 * Builds the SQL text for each step of the database's growth and runs none of it. Migration maps a
 * version to its statements, which count on the listed order and on the earlier steps: step 5
 * alters a table that step 2 made. The dialect changes only the id column and the clock
 * expression.
 */
#include "U_Schema.h"

namespace Schema {

namespace {

// The one type the dialects spell differently: a row number made by the database.
std::string Id(TDialect Dialect) {
    return Dialect == TDialect::Sqlite ? "id INTEGER PRIMARY KEY" : "id BIGSERIAL PRIMARY KEY";
}

} // namespace

std::vector<std::string> Migration(int Version, TDialect Dialect) {
    switch (Version) {
    // The version row starts at 0 and no step raises it, so whoever runs the statements must also
    // record the version reached.
    case 1:
        return {
            "CREATE TABLE putt_schema (version INTEGER NOT NULL)",
            "INSERT INTO putt_schema (version) VALUES (0)",
            "CREATE TABLE putt_holes (" + Id(Dialect) +
                ", server TEXT NOT NULL, table_name TEXT NOT NULL, set_name TEXT NOT NULL,"
                " set_digest TEXT NOT NULL, hole INTEGER NOT NULL, name TEXT NOT NULL,"
                " strokes INTEGER NOT NULL, par INTEGER NOT NULL, holed INTEGER NOT NULL,"
                " finished BIGINT NOT NULL)",
            "CREATE TABLE putt_rounds (" + Id(Dialect) +
                ", server TEXT NOT NULL, table_name TEXT NOT NULL, set_name TEXT NOT NULL,"
                " set_digest TEXT NOT NULL, name TEXT NOT NULL, strokes INTEGER NOT NULL,"
                " holes INTEGER NOT NULL, whole INTEGER NOT NULL, finished BIGINT NOT NULL)",
            "CREATE INDEX putt_rounds_board ON putt_rounds (set_name, set_digest, strokes)",
            "CREATE INDEX putt_rounds_name ON putt_rounds (name)",
        };
    case 2:
        return {
            "CREATE TABLE putt_bans (" + Id(Dialect) +
                ", prefix TEXT NOT NULL, until BIGINT NOT NULL, reason TEXT NOT NULL,"
                " who TEXT NOT NULL, made BIGINT NOT NULL)",
        };
    case 3:
        return {
            "CREATE TABLE putt_tables (server TEXT NOT NULL, table_name TEXT NOT NULL,"
            " saved BIGINT NOT NULL, state TEXT NOT NULL, PRIMARY KEY (server, table_name))",
        };
    case 4:
        return {
            "CREATE TABLE putt_fleet (fleet TEXT NOT NULL, server TEXT NOT NULL, seen BIGINT NOT NULL,"
            " tables TEXT NOT NULL, PRIMARY KEY (fleet, server))",
        };
    // The default fills name in the rows already there; without it a NOT NULL column could not be
    // added to a table that holds bans.
    case 5:
        return {
            "ALTER TABLE putt_bans ADD COLUMN name TEXT NOT NULL DEFAULT ''",
            "CREATE TABLE putt_mutes (server TEXT NOT NULL, scope TEXT NOT NULL, address TEXT NOT NULL,"
            " until BIGINT NOT NULL, who TEXT NOT NULL, made BIGINT NOT NULL,"
            " PRIMARY KEY (server, scope, address))",
        };
    // A number outside 1 to 5 gives an empty list, not an error, so raising Current needs a case
    // here too.
    default:
        return {};
    }
}

std::string NowMs(TDialect Dialect) {
    // 2440587.5 is the Julian day on which 1970 began: 2440588.5 gives 86400000, one day in ms.
    // clock_timestamp() moves on inside a transaction, where now() would stand still.
    return Dialect == TDialect::Sqlite ? "CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)"
                                       : "CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)";
}

} // namespace Schema

// The lobby's replies read into values: the table list (13 to TABLES) and
// the course sets (15 to COURSES). Pure functions; a line that is not of the
// form gives nothing, never a part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TTischEintrag {
    std::string Name; // a table name (Protokoll::IsTableName)
    int Players = 0;
    int Spectators = 0;
    int Hole = 0;
    int Holes = 0;
    bool Private = false;
    // "host:port" of another server of a fleet, which holds the table; empty: this server.
    std::string Server{};
};

namespace Tischliste {

// More entries than any server keeps tables: the rest is not read.
inline constexpr std::size_t MaxEntries = 1000;

// Rest: what follows the code and its space, e.g. "main,3,0,1/1,open abends,0,2,2/9,private";
// in a fleet, another server's table as "main@host:port,0,0,1/1,open".
std::optional<std::vector<TTischEintrag>> ParseTables(std::string_view Rest);
// Rest: the same for course sets; each name one word of printable Latin-1.
std::optional<std::vector<std::string>> ParseCourseSets(std::string_view Rest);

// "host:port" as a fleet names a server: a host of letters, digits, '.' and '-'
// (or an IPv6 address in brackets) and a port from 1.
bool IsServer(std::string_view Text);

// Where a table of a fleet is: TABLE's "09 ELSEWHERE <host>:<port> <name>".
struct TAnderswo {
    std::string Server; // "host:port" (IsServer)
    std::string Table;  // Protokoll::IsTableName
};
// Rest: what follows "09 "; none unless it is "ELSEWHERE <server> <name>" exactly.
std::optional<TAnderswo> ParseElsewhere(std::string_view Rest);

} // namespace Tischliste

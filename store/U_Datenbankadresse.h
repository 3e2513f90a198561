// Where the server keeps its records: the --database option's value.
//
//   none                       keep nothing
//   sqlite:PATH                a SQLite file (created with its folder when missing)
//   postgresql://[USER[:PASSWORD]@][HOST][:PORT][/DATABASE][?KEY=VALUE&...]
//                              a PostgreSQL server ("postgres://" too); %XX
//                              escapes in every part; KEY=VALUE are libpq's
//                              connection parameters (host=/run/postgresql
//                              for a socket folder, sslmode=require, ...)
//
// Without the option: sqlite: in the state folder (DefaultSqlitePath).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TDatenbankadresse {
    enum class TArt { None, Sqlite, Postgres };
    TArt Art = TArt::None;
    std::string Path; // SQLite's file
    // PostgreSQL's parts; empty (port 0) leaves them to libpq's defaults.
    std::string Host;
    std::uint16_t Port = 0;
    std::string User;
    std::string Password;
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Parameters;
    // The option was not given: a file that cannot be made costs a warning, not the start.
    bool Default = false;

    // For the log and STATUS: the password left out.
    std::string Shown() const;
};

// The address, or why the text is none (German, for the log and the command line).
struct TAdresseOderFehler {
    std::optional<TDatenbankadresse> Address;
    std::string Error;
};
TAdresseOderFehler ParseDatabaseAddress(std::string_view Text);

// The state folder's file: $STATE_DIRECTORY (the service's; its first entry
// when it lists several), else $XDG_DATA_HOME/puttzentrale, else
// $HOME/.local/share/puttzentrale; empty when none of them is set. Env reads
// one variable (empty when unset); tests hand in their own.
std::string DefaultSqlitePath(const std::function<std::string(const char*)>& Env);
std::string DefaultSqlitePath();

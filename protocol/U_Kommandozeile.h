// The command line of both programs: one table of options, one reader, one
// usage text. Each option is known to the programs its row names; anything
// else on the command line is an error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Protokoll {

// The server's limits when no option sets them; the classes they configure
// take the same defaults from here.
inline constexpr std::int64_t DefaultRejoinGraceS = 120;
inline constexpr std::int64_t DefaultMaxConnections = 1000;
inline constexpr std::int64_t DefaultJoinTimeoutS = 60;
inline constexpr std::int64_t DefaultLineTimeoutS = 10;
inline constexpr std::int64_t DefaultIdleTimeoutS = 60;
inline constexpr std::int64_t DefaultMaxSpectators = 100;
inline constexpr std::int64_t DefaultMaxStrokes = 10;
inline constexpr std::int64_t DefaultShotClockS = 60;
// Per remote address; loopback addresses only when the option is given.
inline constexpr std::int64_t DefaultMaxPlayersPerAddress = 16;
inline constexpr std::int64_t DefaultMaxConnectionsPerAddress = 32;
inline constexpr std::int64_t DefaultConnectRatePerAddress = 10; // a second, with a burst of twice that
inline constexpr std::int64_t DefaultMaxTables = 20;             // the default table included
inline constexpr std::int64_t DefaultMaxPlayers = 1000;          // over every table

enum class TProgramm { Server, Client };

// Argv without the program name and without Qt's own options ("-platform
// xcb", "-style=fusion", "-reverse", ...): the window programs hand those to
// QApplication, which takes them from the unchanged argv.
std::vector<std::string> WithoutQtOptions(int Argc, const char* const* Argv);

std::string_view ProgramName(TProgramm Programm);

class TKommandozeile {
public:
    // Args without the program name.
    TKommandozeile(TProgramm Programm, const std::vector<std::string>& Args);
    TKommandozeile(TProgramm Programm, int Argc, const char* const* Argv);

    // Empty when every argument read; otherwise one German sentence naming the option.
    const std::string& Error() const { return FError; }
    bool Has(std::string_view Name) const;
    // The value given, or the option's default; options with a value only.
    std::int64_t Number(std::string_view Name) const;
    std::string Word(std::string_view Name) const;
    // Every value of an option given more than once, in order; Word takes the last.
    std::vector<std::string> Words(std::string_view Name) const;
    // The client's one argument that is not an option: an address or an
    // invitation link, as given (the client checks it); empty when none.
    const std::string& Target() const { return FTarget; }

    // A German text of the usage in the user's language; none: German.
    using TTranslate = std::function<std::string(const char* German)>;
    std::string Usage(const TTranslate& Translate = {}) const;
    std::string VersionText() const;

    // What every main does first: prints the usage (--help), the version
    // (--version) or the error with a hint; returns the exit status when the
    // program has nothing more to do (0, or 2 for a bad command line).
    std::optional<int> EarlyExit(const TTranslate& Translate = {}) const;

private:
    struct TGiven {
        std::string Name;
        std::string Value;
    };
    const TGiven* Find(std::string_view Name) const;

    TProgramm FProgramm;
    std::vector<TGiven> FGiven;
    std::string FTarget;
    std::string FError;
    // The error's marked pattern and values, so EarlyExit can say it translated.
    const char* FErrorPattern = "";
    std::vector<std::string> FErrorArgs;
};

} // namespace Protokoll

// A table's state as the database keeps it, so that a restarted server
// brings the game back as it was at the last rest. Text, one record a line:
//
//   putt-tisch 1
//   hole <hole from 0> <phase W|P|O> <holes> <digest of the set> <set name (rest of the line)>
//   p <slot> <x> <y> <strokes> <flags> <grace ms> <token hash|-> <address|-> <name>
//   c <strokes>{,<strokes>} <name>
//
// A p line is a seated player, or with the flag k one kept for rejoining
// (its grace ms: how much of the grace period was left). Flags: s may
// shoot, h holed, l lifted, k kept; "-" for none. Positions are at rest,
// written so that they read back to the same double. The token is never
// kept, only its hash (TokenHash): a player who comes back with the token
// is known by it. A c line is a score card: "-" for a hole not played, a
// leading "m" for a missed hole's penalty.
//
// Decode takes only what a server could have written: slots 1..MaxPlayers,
// nicknames by the protocol's rule, finite positions, at most MaxHoles
// holes on a card; anything else is refused with the line's number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TTischstand {
    static constexpr int FormatVersion = 1;
    static constexpr int MaxHoles = 36;
    static constexpr std::size_t MaxLines = 4000;
    static constexpr std::int32_t MaxStrokes = 1'000'000;
    static constexpr double MaxCoordinate = 1e6;

    enum class TPhase : char { Waiting = 'W', Playing = 'P', RoundOver = 'O' };

    struct TSpieler {
        int Slot = 1;
        std::string Name;
        double X = 0.0;
        double Y = 0.0;
        std::int32_t Strokes = 0;
        bool CanShoot = false;
        bool Holed = false;
        bool Lifted = false;
        bool Kept = false;
        std::int64_t GraceMs = 0; // kept players: what was left of the grace period
        std::string TokenHash;    // empty: never took a token
        std::string Address;      // empty: not known; one that does not read is written as none
        bool operator==(const TSpieler&) const = default;
    };
    struct TKarte {
        std::string Name;
        std::vector<std::int32_t> Strokes; // -1: not played
        std::vector<bool> Missed;
        bool operator==(const TKarte&) const = default;
    };

    int Hole = 0;
    TPhase Phase = TPhase::Waiting;
    int Holes = 1;
    std::string Digest;
    std::string Set;
    std::vector<TSpieler> Players;
    std::vector<TKarte> Cards;
    bool operator==(const TTischstand&) const = default;

    std::string Encode() const;
    // The state, or none with the reason in Error (German, for the log).
    static std::optional<TTischstand> Decode(std::string_view Text, std::string& Error);
};

// SHA-256 of the token, lowercase hex.
std::string TokenHash(std::string_view Token);
// Whether Token's hash is Hash, in time that does not depend on where they differ.
bool TokenMatches(std::string_view Token, std::string_view Hash);

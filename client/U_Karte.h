// The score card of a course set as GETCARD hands it out, and what the
// scorecard view makes of it: totals and places.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TKarte {
    static constexpr std::int32_t Unplayed = -1;
    struct TZeile {
        std::string Name;                  // wire bytes
        std::vector<std::int32_t> Strokes; // one a hole; Unplayed for "-"
        std::int32_t Total() const;        // over the holes played
    };
    int Hole = 1; // the current one, from 1
    int Holes = 1;
    std::vector<int> Pars;
    std::vector<TZeile> Rows; // in slot order

    // The last hole's round is being shown: the set begins again after it.
    bool LastHole() const { return Hole == Holes; }
    int ParTotal() const;
    // Each row's place: 1 for the lowest total, shared by equal totals.
    std::vector<int> Places() const;
    const TZeile* Row(std::string_view Name) const;
};

// Reads GETCARD's reply text (after "10 "); none when it does not read.
std::optional<TKarte> ParseKarte(std::string_view Rest);

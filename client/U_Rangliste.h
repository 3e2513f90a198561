// The replies of BOARD, BEST (14) and STATUS (16) read into values. Pure
// functions; a line that is not of the form gives nothing, never a part.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRangPlatz {
    int Rank = 0;
    std::string Name; // wire bytes: a nickname on a board, a course set in BEST
    std::int32_t Strokes = 0;
    std::string Date; // yyyy-mm-dd
    bool operator==(const TRangPlatz&) const = default;
};

namespace Rangliste {

// More entries than a board has: the rest is not read.
inline constexpr std::size_t MaxEntries = 1000;

// Rest: what follows "14 ", e.g. "1,Anna,30,2027-01-03 2,J,o,31,2027-01-04"; a
// name may hold commas, so the first field and the last two are the others.
std::optional<std::vector<TRangPlatz>> ParseBoard(std::string_view Rest);
// Rest: what follows "16 ": "key=value" pairs; a key twice or a pair without '=' is no status.
std::optional<std::map<std::string, std::string>> ParseStatus(std::string_view Rest);

} // namespace Rangliste

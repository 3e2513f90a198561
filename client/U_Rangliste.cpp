/*
 * Cuts a reply line into space-separated pieces and turns these into ranking entries or key and
 * value pairs. Both readers work on string views and shorten Rest from the front, so text is
 * copied only into the results. The first piece that cannot be read ends the call with no value,
 * whereas an empty line gives an empty container, which callers have to tell apart.
 */
#include "U_Rangliste.h"

#include "U_Zahlen.h"

namespace Rangliste {

namespace {

// Form alone counts: ten characters, digits around two hyphens. No calendar is consulted, so
// "2027-13-40" passes too.
bool IsDate(std::string_view Text) {
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-')
        return false;
    for (std::size_t i = 0; i < Text.size(); ++i)
        if (i != 4 && i != 7 && (Text[i] < '0' || Text[i] > '9'))
            return false;
    return true;
}

// A nickname or a course set's name: one word of printable Latin-1.
bool IsWord(std::string_view Text) {
    if (Text.empty() || Text.size() > 64)
        return false;
    for (const char c : Text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= ' ' || b == 0x7F)
            return false;
    }
    return true;
}

// The cuts are found from both ends because the name in the middle may hold commas. For
// "2,J,o,31,2027-01-04" first is 1, last is 8 and second is 5, which leaves "J,o" as the name and
// "31" as the strokes.
std::optional<TRangPlatz> ParseEntry(std::string_view Entry) {
    const std::size_t first = Entry.find(',');
    const std::size_t last = Entry.rfind(',');
    if (first == std::string_view::npos || last == first)
        return std::nullopt;
    // With just two commas this search lands on the first one again, so second equals first and
    // the entry is refused.
    const std::size_t second = Entry.rfind(',', last - 1);
    if (second == std::string_view::npos || second <= first)
        return std::nullopt;
    const auto rank = Protokoll::ReadWhole<std::int32_t>(Entry.substr(0, first));
    const auto strokes = Protokoll::ReadWhole<std::int32_t>(Entry.substr(second + 1, last - second - 1));
    const std::string_view name = Entry.substr(first + 1, second - first - 1);
    const std::string_view date = Entry.substr(last + 1);
    if (!rank || *rank < 1 || !strokes || *strokes < 0 || !IsWord(name) || !IsDate(date))
        return std::nullopt;
    return TRangPlatz{*rank, std::string(name), *strokes, std::string(date)};
}

} // namespace

std::optional<std::vector<TRangPlatz>> ParseBoard(std::string_view Rest) {
    std::vector<TRangPlatz> out;
    while (!Rest.empty()) {
        const std::size_t space = Rest.find(' ');
        const auto entry = ParseEntry(Rest.substr(0, space));
        if (!entry)
            return std::nullopt;
        // Entries past the limit are still parsed, so a malformed one there refuses the line as
        // well.
        if (out.size() < MaxEntries)
            out.push_back(*entry);
        if (space == std::string_view::npos)
            break;
        // One trailing space ends the loop; two spaces in a row give an empty entry, which is
        // refused.
        Rest.remove_prefix(space + 1);
    }
    return out;
}

std::optional<std::map<std::string, std::string>> ParseStatus(std::string_view Rest) {
    std::map<std::string, std::string> out;
    while (!Rest.empty()) {
        const std::size_t space = Rest.find(' ');
        const std::string_view pair = Rest.substr(0, space);
        const std::size_t eq = pair.find('=');
        // The split is at the first '=', so "a=b=c" gives the key "a" and the value "b=c". Unlike
        // on a board, more than MaxEntries pairs refuse the line.
        if (eq == 0 || eq == std::string_view::npos || out.size() >= MaxEntries ||
            !out.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second)
            return std::nullopt;
        if (space == std::string_view::npos)
            break;
        Rest.remove_prefix(space + 1);
    }
    return out;
}

} // namespace Rangliste

/*
 * Turns one line of text into a score card and works out totals and places from it. The parser
 * eats the line from the front, a field at a time: the hole, the number of holes, the pars, then a
 * name and a stroke list for each row. The hole count fixes the length of every later list, so the
 * reads must keep this order. A card is handed out only once the whole line has been read.
 */
#include "U_Karte.h"

#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>

namespace {

// Cuts the first field off Rest. The result points into the caller's text, which must outlive it;
// two spaces in a row give an empty field.
std::string_view NextField(std::string_view& Rest) {
    const std::size_t space = Rest.find(' ');
    const std::string_view field = Rest.substr(0, space);
    Rest = space == std::string_view::npos ? std::string_view() : Rest.substr(space + 1);
    return field;
}

// A comma list of exactly Count values; "-" is Unplayed where Dash allows it.
bool ReadValues(std::string_view Text, int Count, bool Dash, std::vector<std::int32_t>& Out) {
    Out.clear();
    while (true) {
        const std::size_t comma = Text.find(',');
        const std::string_view v = Text.substr(0, comma);
        if (Dash && v == Protokoll::CardUnplayed) {
            Out.push_back(TKarte::Unplayed);
        } else {
            const auto n = Protokoll::ReadWhole<std::int32_t>(v);
            if (!n || *n < 0)
                return false;
            Out.push_back(*n);
        }
        // Checked in the loop, so an overlong list stops at Count + 1 values instead of growing
        // with the text.
        if (int(Out.size()) > Count)
            return false;
        if (comma == std::string_view::npos)
            break;
        Text.remove_prefix(comma + 1);
    }
    return int(Out.size()) == Count;
}

} // namespace

std::int32_t TKarte::TZeile::Total() const {
    // Summed in 64 bits and capped at the end, since a few huge stroke counts would overflow 32.
    std::int64_t sum = 0;
    for (const std::int32_t s : Strokes)
        if (s != Unplayed)
            sum += s;
    return std::int32_t(std::min<std::int64_t>(sum, INT32_MAX));
}

int TKarte::ParTotal() const {
    int sum = 0;
    for (const int p : Pars)
        sum += p;
    return sum;
}

std::vector<int> TKarte::Places() const {
    std::vector<int> places;
    for (const TZeile& r : Rows) {
        // One more than the number of smaller totals: totals 5, 5, 7 give places 1, 1, 3, so a tie
        // leaves a gap after it.
        int place = 1;
        for (const TZeile& o : Rows)
            place += o.Total() < r.Total();
        places.push_back(place);
    }
    return places;
}

const TKarte::TZeile* TKarte::Row(std::string_view Name) const {
    for (const TZeile& r : Rows)
        if (r.Name == Name)
            return &r;
    return nullptr;
}

std::optional<TKarte> ParseKarte(std::string_view Rest) {
    TKarte k;
    const auto hole = Protokoll::ReadWhole<std::int32_t>(NextField(Rest));
    const auto holes = Protokoll::ReadWhole<std::int32_t>(NextField(Rest));
    if (!hole || !holes || *holes < 1 || *holes > 1000 || *hole < 1 || *hole > *holes)
        return std::nullopt;
    k.Hole = *hole;
    k.Holes = *holes;
    std::vector<std::int32_t> values;
    if (!ReadValues(NextField(Rest), k.Holes, false, values))
        return std::nullopt;
    k.Pars.assign(values.begin(), values.end());
    while (!Rest.empty()) {
        TKarte::TZeile row;
        row.Name = NextField(Rest);
        // A name with no strokes behind it fails the whole card, as does a row beyond MaxPlayers.
        if (row.Name.empty() || Rest.empty() || k.Rows.size() >= std::size_t(Protokoll::MaxPlayers))
            return std::nullopt;
        if (!ReadValues(NextField(Rest), k.Holes, true, row.Strokes))
            return std::nullopt;
        k.Rows.push_back(std::move(row));
    }
    return k;
}

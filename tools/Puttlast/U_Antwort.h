// Reply checks of the load generator: whether a reply line has the form the
// game protocol allows for its request. Pure functions of the line.
#pragma once

#include <optional>
#include <string_view>

namespace Antwort {

enum class TEntry {
    Name,     // any text without a space (the generator's nicknames have none)
    Color,    // one of the ten colour names
    Position, // <int>,<int>
    Count,    // a non-negative integer
};

// The number of entries of a list reply with this code ("04", "05" ...);
// none when the line is not such a list or an entry does not read.
std::optional<int> ListCount(std::string_view Line, std::string_view Code, TEntry Kind);

// Whether the name list "04 ..." holds Name as one of its entries.
bool ListHolds(std::string_view Line, std::string_view Name);

// "01 <colour> <course file>" with a known colour and the server's course file.
bool IsJoined(std::string_view Line);

// "06 YES" or "55 NO".
bool IsYesNo(std::string_view Line);

// Two decimal digits, then nothing or one space and a text.
bool IsReplyForm(std::string_view Line);

} // namespace Antwort

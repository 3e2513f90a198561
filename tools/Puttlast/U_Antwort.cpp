/*
 * Decides whether reply lines have the form their request allows, without keeping any state. List
 * replies go through ForEachEntry, which checks the code and the single spaces and hands each
 * entry to a callback; ListCount uses it to validate and count, ListHolds to search. The other
 * checks look at one fixed form each.
 */
#include "U_Antwort.h"

#include "U_Protokoll.h"

#include <string>

namespace Antwort {

namespace {

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsNumber(std::string_view Text, bool MaySign) {
    if (MaySign && !Text.empty() && Text.front() == '-')
        Text.remove_prefix(1);
    // At most 18 digits, which fit a signed 64-bit integer. The sign is already gone, so "-" alone
    // fails as empty.
    if (Text.empty() || Text.size() > 18)
        return false;
    for (char c : Text)
        if (!IsDigit(c))
            return false;
    return true;
}

bool EntryReads(std::string_view Entry, TEntry Kind) {
    switch (Kind) {
    case TEntry::Name:
        return !Entry.empty();
    case TEntry::Color:
        return Protokoll::ColorValue(Entry).has_value();
    case TEntry::Position: {
        const std::size_t comma = Entry.find(',');
        // Splits at the first comma: "100,-5" reads, while "1,2,3" fails because "2,3" is no
        // number.
        return comma != std::string_view::npos && IsNumber(Entry.substr(0, comma), true) &&
               IsNumber(Entry.substr(comma + 1), true);
    }
    case TEntry::Count:
        return IsNumber(Entry, false);
    }
    return false;
}

// Calls OnEntry for every entry of a list reply; false when the line is no such list.
template <class F> bool ForEachEntry(std::string_view Line, std::string_view Code, F&& OnEntry) {
    if (Line.substr(0, Code.size()) != Code)
        return false;
    Line.remove_prefix(Code.size());
    // The code alone is a valid empty list. "04 Anna Bert" gives two entries, "041" fails for want
    // of a space, and a trailing or doubled space gives an empty entry that no TEntry kind
    // accepts.
    while (!Line.empty()) {
        if (Line.front() != ' ')
            return false;
        Line.remove_prefix(1);
        const std::size_t space = Line.find(' ');
        const std::string_view entry = Line.substr(0, space);
        if (!OnEntry(entry))
            return false;
        Line.remove_prefix(entry.size());
    }
    return true;
}

} // namespace

std::optional<int> ListCount(std::string_view Line, std::string_view Code, TEntry Kind) {
    int count = 0;
    const bool ok = ForEachEntry(Line, Code, [&](std::string_view entry) {
        ++count;
        return EntryReads(entry, Kind);
    });
    // The count so far is dropped when an entry fails, so a partly readable list never passes as a
    // shorter one.
    if (!ok)
        return std::nullopt;
    return count;
}

bool ListHolds(std::string_view Line, std::string_view Name) {
    bool found = false;
    ForEachEntry(Line, Protokoll::ReplyPlayers, [&](std::string_view entry) {
        // Whole entries are compared, so "Ann" is not found in "04 Anna". For a line that is no
        // such list the callback never runs and the answer is false.
        found = found || entry == Name;
        return true;
    });
    return found;
}

bool IsJoined(std::string_view Line) {
    const std::string_view head = Protokoll::ReplyJoined;
    if (Line.substr(0, head.size() + 1) != std::string(head) + " ")
        return false;
    // From "01 clRed test.bmp" this leaves "clRed test.bmp", split at the space into colour and
    // course.
    Line.remove_prefix(head.size() + 1);
    const std::size_t space = Line.find(' ');
    if (space == std::string_view::npos)
        return false;
    // The course is the current hole of the server's set: any bare file name.
    const std::string_view course = Line.substr(space + 1);
    return Protokoll::ColorValue(Line.substr(0, space)).has_value() && !course.empty() &&
           course.find_first_of("/\\ ") == std::string_view::npos;
}

bool IsYesNo(std::string_view Line) {
    return Line == Protokoll::ReplyYes || Line == Protokoll::ReplyNo;
}

bool IsReplyForm(std::string_view Line) {
    if (Line.size() < 2 || !IsDigit(Line[0]) || !IsDigit(Line[1]))
        return false;
    // "00" and "00 OK" pass; "00 " with nothing after the space does not.
    return Line.size() == 2 || (Line[2] == ' ' && Line.size() > 3);
}

} // namespace Antwort

// The lobby: the list of tables, choosing one, making one, the course sets.
#include "U_Puttzentrale.h"

#include <charconv>

using namespace Protokoll;

namespace {

void AppendNumber(std::string& Out, std::int64_t Value) {
    char buf[24];
    // The longest 64-bit value, the lowest one with its sign, takes 20 characters. The buffer
    // therefore always suffices and the error code can be ignored.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    (void)ec;
    Out.append(buf, ptr);
}

// Latin-1 without control bytes, as a chat line.
bool ValidTablePassword(std::string_view Text) {
    // An empty text passes: it stands for a table without a password.
    for (const char c : Text) {
        // Where char is signed, a letter such as 0xE4 would be negative and fail the test for
        // control bytes, hence the cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0))
            return false;
    }
    return true;
}

} // namespace

// Writes each table as " name,seated,spectators,hole/holes,access", so two players and one
// spectator on the third of 18 holes give "2,1,3/18" after the name. TakeRounds announces the same
// text to the fleet, and ListTables and ChooseTable read such entries back, so a change of format
// concerns all of them.
void TPuttzentrale::AppendTables(std::string& Out) const {
    for (const TSpieltisch* t : Tables()) {
        Out.push_back(' ');
        Out.append(t->Name());
        Out.push_back(',');
        AppendNumber(Out, t->Seated());
        Out.push_back(',');
        AppendNumber(Out, t->Spectators());
        Out.push_back(',');
        AppendNumber(Out, t->HoleIndex() + 1);
        Out.push_back('/');
        AppendNumber(Out, t->Set().Count());
        Out.push_back(',');
        Out.append(t->Private() ? TablePrivate : TableOpen);
    }
}

void TPuttzentrale::ListTables(TRequest& R) {
    R.Reply.assign(ReplyTables);
    AppendTables(R.Reply);
    // The fleet's other servers: each entry as they announced it, the name with where it is.
    for (const TAblage::TNachbar& n : FFleet) {
        // The entries are cut off the front of a view one by one, without copying. After the last
        // one the view is empty and the loop ends.
        std::string_view entries = n.Tables;
        while (!entries.empty()) {
            const std::size_t space = entries.find(' ');
            const std::string_view entry = entries.substr(0, space);
            entries = space == std::string_view::npos ? std::string_view() : entries.substr(space + 1);
            const std::size_t comma = entry.find(',');
            // Entries without a comma or with an unusable name are left out, as are the empty ones
            // that a double space produces.
            if (comma == std::string_view::npos || !IsTableName(entry.substr(0, comma)))
                continue;
            // The server goes between the name and the first comma: "t,2,1,3/18,..." announced by
            // server S becomes "t@S,2,1,3/18,...".
            R.Reply.push_back(' ');
            R.Reply.append(entry.substr(0, comma));
            R.Reply.push_back('@');
            R.Reply.append(n.Server);
            R.Reply.append(entry.substr(comma));
        }
    }
}

// A name with an @ is never looked up here. The client is told where the table is and has to
// connect there itself, while a plain name moves the connection to a table of this server.
void TPuttzentrale::ChooseTable(TRequest& R) {
    // <name>@<host>:<port>: a table of another server of the fleet.
    if (const std::size_t at = R.Arg.find('@'); R.HasArg && at != std::string_view::npos) {
        const std::string_view name = R.Arg.substr(0, at);
        const std::string_view server = R.Arg.substr(at + 1);
        for (const TAblage::TNachbar& n : FFleet) {
            if (n.Server != server || !IsTableName(name))
                continue;
            // The space in front and the comma behind make the search match whole names only: "
            // ab," is not found in " xab,".
            const std::string listed = " " + n.Tables;
            if (listed.find(" " + std::string(name) + ",") == std::string::npos)
                break;
            R.Reply.assign(ReplyElsewhere);
            R.Reply.append(" ").append(server).append(" ").append(name);
            return;
        }
        R.Reply.assign(ReplyNoSuchTable);
        return;
    }
    TSpieltisch* const found = R.HasArg ? FindTable(R.Arg) : nullptr;
    if (!found) {
        R.Reply.assign(ReplyNoSuchTable);
        return;
    }
    // Players and watchers have to leave first. This is tested before the table is compared with
    // the present one, so even choosing the own table is refused to them.
    if (R.Slot != NoSlot || R.Table.Abo().Has(R.Peer)) {
        R.Reply.assign(ReplyLeaveFirst);
        return;
    }
    R.Reply.assign(ReplyOk);
    if (found == &R.Table)
        return;
    // Admission by the server's password carries over to the default table alone. At any other
    // table the connection arrives without it.
    MoveTo(R.Peer, *found, found == FDefault.get() && FSeats.Of(R.Peer).ServerAdmitted);
}

// NEWTABLE <name> [<course set> [<password>]]; the server's password guards it.
void TPuttzentrale::NewTable(TRequest& R) {
    if (!FPassword.empty() && !FSeats.Of(R.Peer).ServerAdmitted) {
        R.Reply.assign(ReplyPasswordRequired);
        return;
    }
    if (R.Slot != NoSlot || R.Table.Abo().Has(R.Peer)) {
        R.Reply.assign(ReplyLeaveFirst);
        return;
    }
    // Only the first two spaces separate, the password keeps any further ones: "t s a b" gives
    // table t, set s and password "a b". With "t" alone the set and the password stay empty.
    std::string_view rest = R.HasArg ? R.Arg : std::string_view();
    const std::size_t nameEnd = rest.find(' ');
    const std::string_view name = rest.substr(0, nameEnd);
    rest = nameEnd == std::string_view::npos ? std::string_view() : rest.substr(nameEnd + 1);
    const std::size_t setEnd = rest.find(' ');
    const std::string_view setName = rest.substr(0, setEnd);
    const std::string_view password =
        setEnd == std::string_view::npos ? std::string_view() : rest.substr(setEnd + 1);
    if (!IsTableName(name)) {
        R.Reply.assign(ReplyInvalidTableName);
        return;
    }
    if (FindTable(name)) {
        R.Reply.assign(ReplyTableExists);
        return;
    }
    // The default table counts towards the limit although it is not in FTables.
    if (1 + int(FTables.size()) >= FMaxTables) {
        R.Reply.assign(ReplyTooManyTables);
        return;
    }
    // No name or "-" picks the first set. The dash lets a client give a password without choosing
    // a set, as the password is the third word.
    const TCourseSet* const set = setName.empty() || setName == "-" ? &FSets.front() : FindSet(setName);
    if (!set) {
        R.Reply.assign(ReplyNoSuchCourseSet);
        return;
    }
    if (!ValidTablePassword(password)) {
        R.Reply.assign(ReplyInvalidTablePassword);
        return;
    }
    TSpieltisch& table = AddTable(std::string(name), *set, std::string(password));
    MoveTo(R.Peer, table, true);                 // who made it knows its password
    FModeration.Creators[table.Name()] = R.Peer; // may KICK and MUTE there
    table.Note({}, password.empty()
                       ? LogText(QT_TRANSLATE_NOOP("Log", "Tisch angelegt (%1)"), {set->Name})
                       : LogText(QT_TRANSLATE_NOOP("Log", "Tisch angelegt (%1, privat)"), {set->Name}));
    R.Reply.assign(ReplyOk);
}

void TPuttzentrale::ListCourses(TRequest& R) {
    R.Reply.assign(ReplyCourseSets);
    for (const TCourseSet& set : FSets) {
        R.Reply.push_back(' ');
        R.Reply.append(set.Name);
    }
}

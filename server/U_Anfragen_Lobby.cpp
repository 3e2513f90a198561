// The lobby: the list of tables, choosing one, making one, the course sets.
#include "U_Puttzentrale.h"

#include <charconv>

using namespace Protokoll;

namespace {

void AppendNumber(std::string& Out, std::int64_t Value) {
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    (void)ec;
    Out.append(buf, ptr);
}

// Latin-1 without control bytes, as a chat line.
bool ValidTablePassword(std::string_view Text) {
    for (const char c : Text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0))
            return false;
    }
    return true;
}

} // namespace

void TPuttzentrale::ListTables(TRequest& R) {
    R.Reply.assign(ReplyTables);
    for (const TSpieltisch* t : Tables()) {
        R.Reply.push_back(' ');
        R.Reply.append(t->Name());
        R.Reply.push_back(',');
        AppendNumber(R.Reply, t->Seated());
        R.Reply.push_back(',');
        AppendNumber(R.Reply, t->Spectators());
        R.Reply.push_back(',');
        AppendNumber(R.Reply, t->HoleIndex() + 1);
        R.Reply.push_back('/');
        AppendNumber(R.Reply, t->Set().Count());
        R.Reply.push_back(',');
        R.Reply.append(t->Private() ? TablePrivate : TableOpen);
    }
}

void TPuttzentrale::ChooseTable(TRequest& R) {
    TSpieltisch* const found = R.HasArg ? FindTable(R.Arg) : nullptr;
    if (!found) {
        R.Reply.assign(ReplyNoSuchTable);
        return;
    }
    if (R.Slot != NoSlot || R.Table.Abo().Has(R.Peer)) {
        R.Reply.assign(ReplyLeaveFirst);
        return;
    }
    R.Reply.assign(ReplyOk);
    if (found == &R.Table)
        return;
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
    if (1 + int(FTables.size()) >= FMaxTables) {
        R.Reply.assign(ReplyTooManyTables);
        return;
    }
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
    table.Note({}, std::string("Tisch angelegt (") + set->Name + (password.empty() ? ")" : ", privat)"));
    R.Reply.assign(ReplyOk);
}

void TPuttzentrale::ListCourses(TRequest& R) {
    R.Reply.assign(ReplyCourseSets);
    for (const TCourseSet& set : FSets) {
        R.Reply.push_back(' ');
        R.Reply.append(set.Name);
    }
}

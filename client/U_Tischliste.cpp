/*
 * Turns the text of lobby replies into values by cutting views out of the line and copying a piece
 * into a string only once it has passed its checks. Table and course-set lists are first split at
 * single spaces, then checked word by word, and one bad word rejects the whole list. A reply that
 * points to another server is cut by hand, but its address passes the same test as the one inside
 * a table entry. No state is kept between calls.
 */
#include "U_Tischliste.h"

#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>

namespace {

// Splits "a b c" into its words; nullopt for an empty word (two spaces, one
// leading or trailing).
std::optional<std::vector<std::string_view>> Words(std::string_view Rest) {
    std::vector<std::string_view> words;
    // An empty text is a valid list of no words; the loop below would take it for an empty word
    // and reject it.
    if (Rest.empty())
        return words;
    for (;;) {
        const std::size_t end = std::min(Rest.find(' '), Rest.size());
        if (end == 0)
            return std::nullopt;
        // Words past the limit are dropped but still scanned, so a double space behind them
        // rejects the list all the same.
        if (words.size() < Tischliste::MaxEntries)
            words.push_back(Rest.substr(0, end));
        if (end == Rest.size())
            return words;
        Rest.remove_prefix(end + 1);
    }
}

std::optional<int> Count(std::string_view Text) {
    const auto n = Protokoll::ReadWhole(Text);
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

std::optional<TTischEintrag> ParseEntry(std::string_view Entry) {
    std::string_view field[5];
    for (int i = 0; i < 5; ++i) {
        const std::size_t comma = Entry.find(',');
        // Fields 0 to 3 must end at a comma and field 4 must hold none: "main,3,0,1/1" fails at i
        // = 3, a fifth comma at i = 4.
        if ((i < 4) == (comma == std::string_view::npos))
            return std::nullopt;
        field[i] = Entry.substr(0, comma);
        Entry.remove_prefix(i < 4 ? comma + 1 : Entry.size());
    }
    const std::size_t slash = field[3].find('/');
    std::string_view server;
    // An '@' with nothing behind it fails IsServer, so an empty server in the result means that
    // the entry had no '@'.
    if (const std::size_t at = field[0].find('@'); at != std::string_view::npos) {
        server = field[0].substr(at + 1);
        field[0] = field[0].substr(0, at);
        if (!Tischliste::IsServer(server))
            return std::nullopt;
    }
    if (!Protokoll::IsTableName(field[0]) || slash == std::string_view::npos)
        return std::nullopt;
    const auto players = Count(field[1]);
    const auto spectators = Count(field[2]);
    const auto hole = Count(field[3].substr(0, slash));
    const auto holes = Count(field[3].substr(slash + 1));
    if (!players || !spectators || !hole || !holes || *hole > *holes)
        return std::nullopt;
    if (field[4] != Protokoll::TableOpen && field[4] != Protokoll::TablePrivate)
        return std::nullopt;
    return TTischEintrag{
        std::string(field[0]), *players, *spectators, *hole, *holes, field[4] == Protokoll::TablePrivate,
        std::string(server)};
}

} // namespace

namespace Tischliste {

std::optional<std::vector<TTischEintrag>> ParseTables(std::string_view Rest) {
    const auto words = Words(Rest);
    if (!words)
        return std::nullopt;
    std::vector<TTischEintrag> tables;
    tables.reserve(words->size());
    for (const std::string_view word : *words) {
        auto entry = ParseEntry(word);
        if (!entry)
            return std::nullopt;
        tables.push_back(std::move(*entry));
    }
    return tables;
}

std::optional<std::vector<std::string>> ParseCourseSets(std::string_view Rest) {
    const auto words = Words(Rest);
    if (!words)
        return std::nullopt;
    std::vector<std::string> sets;
    for (const std::string_view word : *words) {
        for (const char c : word) {
            // Where char is signed, a Latin-1 letter such as 0xE9 is negative and would fall below
            // 0x21 without the cast.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x21 || (b >= 0x7F && b < 0xA0))
                return std::nullopt;
        }
        sets.emplace_back(word);
    }
    return sets;
}

bool IsServer(std::string_view Text) {
    // The last colon ends the host, so "[::1]:80" splits into "[::1]" and "80"; without brackets
    // the host's own colons fail the loop below.
    const std::size_t colon = Text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const auto port = Protokoll::ReadWhole(Text.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535)
        return false;
    std::string_view host = Text.substr(0, colon);
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    if (bracketed)
        host = host.substr(1, host.size() - 2);
    for (const char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || (bracketed && c == ':')))
            return false;
    return !host.empty() && host.size() <= 253;
}

std::optional<TAnderswo> ParseElsewhere(std::string_view Rest) {
    constexpr std::string_view word = Protokoll::ReplyElsewhere.substr(3); // "ELSEWHERE"
    // The length is tested before the index, so a bare "ELSEWHERE" is rejected without reading
    // past its end.
    if (Rest.substr(0, word.size()) != word || Rest.size() <= word.size() || Rest[word.size()] != ' ')
        return std::nullopt;
    Rest.remove_prefix(word.size() + 1);
    const std::size_t space = Rest.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view server = Rest.substr(0, space);
    const std::string_view table = Rest.substr(space + 1);
    if (!IsServer(server) || !Protokoll::IsTableName(table))
        return std::nullopt;
    return TAnderswo{std::string(server), std::string(table)};
}

} // namespace Tischliste

/*
 * Turns a list of mutes into lines of text and back, and moves that text to and from a file. Valid
 * guards both directions: Encode leaves out a mute that fails it, Decode drops and counts one.
 * Load reads the whole file and hands it to Decode; Save hands Encode's text to Dateiersatz.
 */
#include "U_Stummliste.h"

#include "U_Dateiersatz.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Stummliste {

namespace {

constexpr std::size_t MaxAddress = 64;
constexpr std::size_t MaxWho = 200;

bool AddressKeyChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == ':' || c == '/' || c == '%' || c == '_' || c == '-';
}

} // namespace

bool Valid(const TStumm& Mute) {
    // The lengths count bytes. The set of forbidden characters is given with its length because it
    // ends in a NUL, at which a plain literal would stop.
    return (Mute.Scope.empty() || Protokoll::IsTableName(Mute.Scope)) && !Mute.Address.empty() &&
           Mute.Address.size() <= MaxAddress &&
           std::all_of(Mute.Address.begin(), Mute.Address.end(), AddressKeyChar) && Mute.Until >= 0 &&
           Mute.Who.size() <= MaxWho &&
           Mute.Who.find_first_of(std::string_view("\t\r\n\0", 4)) == std::string::npos;
}

std::string Encode(const std::vector<TStumm>& Mutes) {
    std::string out;
    for (const TStumm& m : Mutes)
        if (Valid(m))
            out += m.Scope + '\t' + m.Address + '\t' + std::to_string(m.Until) + '\t' + m.Who + '\n';
    return out;
}

std::vector<TStumm> Decode(std::string_view Text, int* Skipped) {
    std::vector<TStumm> mutes;
    int skipped = 0;
    while (!Text.empty()) {
        // The last line may lack its line feed: find then gives npos, and both min calls hold the
        // cut at the end of the text. With "a\nb" the first pass removes 2 characters, the second
        // 1.
        const std::size_t end = std::min(Text.find('\n'), Text.size());
        std::string_view line = Text.substr(0, end);
        Text.remove_prefix(std::min(end + 1, Text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        std::vector<std::string_view> fields;
        for (std::size_t tab; fields.size() < 3 && (tab = line.find('\t')) != std::string_view::npos;) {
            fields.push_back(line.substr(0, tab));
            line.remove_prefix(tab + 1);
        }
        fields.push_back(line);
        const auto until = fields.size() == 4 ? Protokoll::ReadWhole<std::int64_t>(fields[2]) : std::nullopt;
        TStumm m;
        if (until) {
            m = {std::string(fields[0]), std::string(fields[1]), *until, std::string(fields[3]), 0};
        }
        if (!until || !Valid(m)) {
            ++skipped;
            continue;
        }
        mutes.push_back(std::move(m));
    }
    if (Skipped)
        *Skipped = skipped;
    return mutes;
}

bool Load(const std::string& Path, std::vector<TStumm>& Mutes, int* Skipped) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        Mutes.clear();
        if (Skipped)
            *Skipped = 0;
        // Tells no file (true, no mutes) from one that is there but does not open (false). The
        // error code keeps exists from throwing.
        std::error_code ec;
        return !std::filesystem::exists(Path, ec);
    }
    std::ostringstream text;
    text << in.rdbuf();
    Mutes = Decode(text.str(), Skipped);
    return true;
}

bool Save(const std::string& Path, const std::vector<TStumm>& Mutes, std::string& Why) {
    return Dateiersatz::Write(Path, Encode(Mutes), Why);
}

} // namespace Stummliste

/*
 * Keeps a list of banned networks with an optional expiry, matches peer addresses against it and
 * stores it as a tab-separated text file. Input text goes through ParseBare into bytes plus a
 * prefix length; ParseNetwork then zeroes the host bits, so that Contains can compare plain bytes.
 * The list itself holds each prefix as text, which is the key for Add and Remove and is parsed
 * again on every Find. Load feeds the same Add, and Save writes the five fields that Load reads
 * back.
 */
#include "U_Sperren.h"

#include "U_Dateiersatz.h"
#include "U_Log.h"
#include "U_Namen.h"
#include "U_Zahlen.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::optional<TSperren::TNetz> ParseBare(std::string_view Text) {
    if (Text.empty() || Text.size() > 64)
        return std::nullopt;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string s(Text);
    TSperren::TNetz n;
    if (::inet_pton(AF_INET, s.c_str(), n.Bytes.data()) == 1) {
        n.Bits = 32;
        return n;
    }
    if (::inet_pton(AF_INET6, s.c_str(), n.Bytes.data()) != 1)
        return std::nullopt;
    static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(std::begin(mapped), std::end(mapped), n.Bytes.begin())) {
        // An IPv4 peer on a dual-stack socket is that IPv4 address.
        std::memmove(n.Bytes.data(), n.Bytes.data() + 12, 4);
        // Contains compares the whole array, so leftover bytes of the mapped form would keep this
        // address from matching its IPv4 network.
        std::fill(n.Bytes.begin() + 4, n.Bytes.end(), 0);
        n.Bits = 32;
        return n;
    }
    n.V6 = true;
    n.Bits = 128;
    return n;
}

void ClearHostBits(TSperren::TNetz& Net) {
    const int total = Net.V6 ? 128 : 32;
    for (int bit = Net.Bits; bit < total; ++bit)
        Net.Bytes[std::size_t(bit / 8)] &= static_cast<unsigned char>(~(0x80u >> (bit % 8)));
}

// A tab or line break inside a field would shift the columns or split the record when Load reads
// it.
bool Clean(std::string_view Field) {
    return std::none_of(Field.begin(), Field.end(),
                        [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
}

} // namespace

std::optional<TSperren::TNetz> TSperren::ParseAddress(std::string_view Address) {
    return ParseBare(Address);
}

std::optional<TSperren::TNetz> TSperren::ParseNetwork(std::string_view Text) {
    const std::size_t slash = Text.find('/');
    auto net = ParseBare(Text.substr(0, slash));
    if (!net)
        return std::nullopt;
    // Without a slash an IPv4 address stands for itself alone, but an IPv6 one for its /64:
    // 2001:db8:1:2:3::4 becomes 2001:db8:1:2::/64.
    if (slash == std::string_view::npos) {
        if (net->V6)
            net->Bits = 64;
    } else {
        const auto bits = Protokoll::ReadWhole<int>(Text.substr(slash + 1));
        const int most = net->V6 ? 128 : 32;
        // Length 0 is refused because it would match every address of the family. A mapped address
        // counts as IPv4 here, so its limit is 32.
        if (!bits || *bits < 1 || *bits > most)
            return std::nullopt;
        net->Bits = int(*bits);
    }
    ClearHostBits(*net);
    return net;
}

std::string TSperren::Text(const TNetz& Net) {
    char buffer[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(Net.V6 ? AF_INET6 : AF_INET, Net.Bytes.data(), buffer, sizeof buffer);
    std::string out(buffer);
    if (Net.Bits != (Net.V6 ? 128 : 32))
        out += "/" + std::to_string(Net.Bits);
    return out;
}

// Net must already have its host bits cleared, as ParseNetwork leaves them; only Address is masked
// here.
bool TSperren::Contains(const TNetz& Net, const TNetz& Address) {
    if (Net.V6 != Address.V6)
        return false;
    TNetz masked = Address;
    masked.Bits = Net.Bits;
    ClearHostBits(masked);
    return masked.Bytes == Net.Bytes;
}

// One ban per prefix: a second one replaces the first in its place in the list.
void TSperren::Add(TSperre Ban) {
    for (TSperre& b : FBans)
        if (b.Prefix == Ban.Prefix) {
            b = std::move(Ban);
            return;
        }
    FBans.push_back(std::move(Ban));
}

std::optional<std::string> TSperren::Remove(std::string_view Key) {
    std::string canonical(Key);
    if (const auto net = ParseNetwork(Key))
        canonical = Text(*net);
    const auto it = std::find_if(FBans.begin(), FBans.end(), [&](const TSperre& b) {
        return b.Prefix == canonical || (!b.Name.empty() && b.Name == Key);
    });
    if (it == FBans.end())
        return std::nullopt;
    // Copied out first, as erase destroys or overwrites the entry.
    std::string prefix = it->Prefix;
    FBans.erase(it);
    return prefix;
}

// Returns the first matching ban in list order, or nullptr, also for an unreadable address. The
// pointer lasts only until the list changes.
const TSperren::TSperre* TSperren::Find(std::string_view Address, std::int64_t Now) const {
    const auto address = ParseAddress(Address);
    if (!address)
        return nullptr;
    for (const TSperre& b : FBans) {
        // Until 0 never expires; otherwise the ban has already ended at the second Now equals
        // Until. Skipping it here makes the result independent of Prune.
        if (b.Until != 0 && b.Until <= Now)
            continue;
        if (const auto net = ParseNetwork(b.Prefix); net && Contains(*net, *address))
            return &b;
    }
    return nullptr;
}

bool TSperren::Prune(std::int64_t Now) {
    const auto gone = std::remove_if(FBans.begin(), FBans.end(),
                                     [Now](const TSperre& b) { return b.Until != 0 && b.Until <= Now; });
    const bool any = gone != FBans.end();
    FBans.erase(gone, FBans.end());
    return any;
}

// Adds to the bans already held. An empty result means success, which includes a file that does
// not exist.
std::string TSperren::Load(const std::string& Path, int* Skipped) {
    int skipped = 0;
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        if (Skipped)
            *Skipped = 0;
        std::error_code ec;
        return std::filesystem::exists(Path, ec)
                   ? LogText(QT_TRANSLATE_NOOP("Log", "Sperrliste „%1“ ist nicht lesbar"), {Path})
                   : std::string();
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Splits at the first four tabs only, so the fifth field takes the rest of the line; a
        // line with fewer tabs yields too few fields and is skipped.
        for (std::size_t tab; fields.size() < 4 && (tab = line.find('\t', from)) != std::string::npos;
             from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        const auto net = fields.size() == 5 ? ParseNetwork(fields[0]) : std::nullopt;
        const auto until = fields.size() == 5 ? Protokoll::ReadWhole<std::int64_t>(fields[1]) : std::nullopt;
        if (!net || !until || *until < 0 || Text(*net) != fields[0]) {
            ++skipped;
            continue;
        }
        // BANS shows the name: one the wire could not carry (a hand-edited file) is none.
        Add({fields[0], *until, Protokoll::ValidNickname(fields[2]) ? fields[2] : std::string(), fields[3],
             fields[4]});
    }
    if (Skipped)
        *Skipped = skipped;
    return {};
}

std::string TSperren::Save(const std::string& Path) const {
    std::ostringstream out;
    for (const TSperre& b : FBans)
        if (Clean(b.Name) && Clean(b.Who) && Clean(b.Reason))
            out << b.Prefix << '\t' << b.Until << '\t' << b.Name << '\t' << b.Who << '\t' << b.Reason << '\n';
    std::string why;
    if (!Dateiersatz::Write(Path, out.str(), why))
        return LogText(QT_TRANSLATE_NOOP("Log", "Sperrliste „%1“ nicht geschrieben: %2"), {Path, why});
    return {};
}

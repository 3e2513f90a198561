// Addresses kept away from the server, and how they outlast a restart.
//
// An entry is a network: an IPv4 address (a /32), an IPv6 address (its /64,
// as every per-address limit counts it) or a prefix written "address/bits".
// Its text is the canonical one ("10.0.0.0/8", "2001:db8:0:1::/64",
// "192.0.2.7"), so the same network given twice is one entry. Times are wall
// clock milliseconds since 1970: a ban of ten minutes is ten minutes also
// across a restart. Pure: no socket, the file only in Load and Save.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSperren {
public:
    struct TNetz {
        bool V6 = false;
        std::array<unsigned char, 16> Bytes{}; // IPv4 in the first four
        int Bits = 0;
        bool operator==(const TNetz&) const = default;
    };
    struct TSperre {
        std::string Prefix;     // canonical text of the network
        std::int64_t Until = 0; // 0: until UNBAN
        std::string Name;       // the player it was for, empty for an address
        std::string Who;        // who banned
        std::string Reason;
    };

    // An address ("1.2.3.4", "::1", "::ffff:1.2.3.4") or "address/bits"
    // (bits 1..32 or 1..128); an IPv6 address alone is its /64. Host bits
    // are cleared. None for anything else.
    static std::optional<TNetz> ParseNetwork(std::string_view Text);
    // The network of one peer's address (an IPv6 one: its whole 128 bits).
    static std::optional<TNetz> ParseAddress(std::string_view Address);
    static std::string Text(const TNetz& Net);
    static bool Contains(const TNetz& Net, const TNetz& Address);

    // Adds or replaces the entry of Ban.Prefix (which must parse).
    void Add(TSperre Ban);
    // Removes the entry whose prefix (canonical) or name is Key: its prefix, none for none.
    std::optional<std::string> Remove(std::string_view Key);
    // The entry that keeps Address away at Now, nullptr for none.
    const TSperre* Find(std::string_view Address, std::int64_t Now) const;
    // Entries past their end go; true when one did.
    bool Prune(std::int64_t Now);
    const std::vector<TSperre>& All() const { return FBans; }

    // One ban a line, tab separated: prefix, until, name, who, reason. A
    // missing file is an empty list; lines that do not read are skipped
    // (Skipped counts them). Save writes a new file and renames it over the
    // old one, so a crash leaves one or the other. Both return an error
    // text, empty on success.
    std::string Load(const std::string& Path, int* Skipped = nullptr);
    std::string Save(const std::string& Path) const;

private:
    std::vector<TSperre> FBans;
};

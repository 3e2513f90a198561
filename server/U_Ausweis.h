// Who is who at the table: the rejoin token a player holds, the password of
// a private table, and the rule for comparing secrets.
#pragma once

#include "U_Grenzen.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Ausweis {

// A fresh token: Protokoll::TokenLength characters [A-Za-z0-9] from the
// kernel's random source, every character equally likely.
std::string NewToken();

// Whether two secrets are equal, in a time that depends on their lengths only.
bool SameSecret(std::string_view A, std::string_view B);

// The first line of a password file, without its line end. Throws
// std::runtime_error naming the file and the reason when it is no regular
// file, cannot be read, or holds no usable password (empty, control bytes).
std::string ReadPasswordFile(const std::string& Path);

// Wrong passwords per address: a burst of Burst, then one every 1 / Rate s.
// While an address has none left its PASSWORD is not even compared.
class TGuesses {
public:
    static constexpr double Burst = 5.0;
    static constexpr double Rate = 0.5;
    // Whether a guess from Address may be compared now.
    bool May(const std::string& Address, std::int64_t Now) const;
    // A wrong guess from Address.
    void Wrong(const std::string& Address, std::int64_t Now);
    // Forgets addresses whose bucket is full again.
    void Prune(std::int64_t Now);

private:
    std::unordered_map<std::string, Grenzen::TBucket> FBuckets;
};

} // namespace Ausweis

// What the login panel's two boxes may hold, checked before anything is
// sent: pure functions from the typed text to a value or a German message.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace Anmeldung {

struct TAddress {
    std::string Host;
    std::uint16_t Port = 0;
    std::string Error; // German; empty when Host and Port are usable
};

// "host", "host:port", "[IPv6]:port" or "[IPv6]"; a bare IPv6 address
// ("::1") is a host without a port. Surrounding blanks are ignored; a blank
// or control character inside, an empty host or a port that is not 1 to
// 65535 is refused.
TAddress ParseAddress(std::string_view Text, std::uint16_t DefaultPort);

struct TNickname {
    std::string Wire;  // the nickname's Latin-1 bytes
    std::string Error; // German; empty when Wire may be sent
};

// The protocol's nickname rule, applied to what the user typed.
TNickname ParseNickname(const QString& Text);

} // namespace Anmeldung

// Where the client goes when started with an argument: an address as the
// login box takes it, or an invitation link. Pure: the text in, the server,
// the table and a German message out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Ziel {

struct TZiel {
    std::string Address; // for the login box and TSitzung::Connect: "host:port", "[IPv6]:port"
    std::string Host;
    std::uint16_t Port = 0;
    std::string Table; // from a link; empty: the server's default table
    std::string Error; // German; empty when the rest may be used
};

TZiel Parse(std::string_view Text, std::uint16_t DefaultPort);

} // namespace Ziel

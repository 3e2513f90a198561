// Invitation links: puttpartie://<host>[:<port>][/<table>], an IPv6 host in
// brackets. Pure functions; the windows turn an error into a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Einladung {

inline constexpr std::string_view Scheme = "puttpartie";

enum class TFehler {
    None,
    NotALink,    // no "puttpartie://" in front
    NoHost,      // nothing between "//" and the port or table
    BadHost,     // a character no host name or address has, or brackets that do not close
    BadPort,     // not 1 to 65535
    BadTable,    // not 1 to 20 of A-Z a-z 0-9 _ -
    UnknownPart, // user, query, fragment, a second path segment
};

struct TLink {
    std::string Host; // without brackets
    std::uint16_t Port = 0;
    std::string Table; // empty: the server's default table
    TFehler Error = TFehler::None;
};

// Whether Text is meant as a link (its scheme, in any case), good or bad.
bool IsLink(std::string_view Text);

// A link as a chat program passes it on: surrounding blanks and one trailing
// "/" are ignored; the scheme's case does not matter. A link without a port
// gets DefaultPort.
TLink ParseLink(std::string_view Text, std::uint16_t DefaultPort);

// The table rule of the lobby's TABLE and NEWTABLE.
bool IsTableName(std::string_view Name);

// The link for Host (an IPv6 address gets its brackets), the port left out
// when it is DefaultPort, the table when not empty.
std::string MakeLink(std::string_view Host, std::uint16_t Port, std::string_view Table = {},
                     std::uint16_t DefaultPort = 0);

} // namespace Einladung

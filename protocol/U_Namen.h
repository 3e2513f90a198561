// Nicknames and text on the wire.
//
// The protocol's text encoding is Latin-1: one byte a character, so every
// byte of a nickname or a log line is one character. Both programs check a
// nickname with CheckNickname before it takes a slot or leaves the client.
#pragma once

#include <cstddef>
#include <string_view>

namespace Protokoll {

inline constexpr int MaxPlayers = 100;
// The nickname that marks a free slot in every list.
inline constexpr std::string_view FreeName = "---";
// The writer of the server's own chat lines.
inline constexpr std::string_view ServerName = "*Server*";
inline constexpr std::size_t MaxNicknameBytes = 20;

enum class TNicknameCheck {
    Ok,
    Empty,
    TooLong,  // more than MaxNicknameBytes bytes
    BadByte,  // a byte below 0x20 or 0x7F (a line end would split the request), a C1
              // control byte 0x80-0x9F, or the soft hyphen 0xAD, which shows as nothing
    Space,    // a space would split the list replies; the no-break space 0xA0 looks like one
    Reserved, // the free-slot name, the server's chat name
};

constexpr TNicknameCheck CheckNickname(std::string_view Name) {
    if (Name.empty())
        return TNicknameCheck::Empty;
    if (Name.size() > MaxNicknameBytes)
        return TNicknameCheck::TooLong;
    for (const char c : Name) {
        const auto b = static_cast<unsigned char>(c);
        // Names that look alike must not be two players: nothing invisible, no second space.
        if (b < 0x20 || (b >= 0x7F && b <= 0x9F) || b == 0xAD)
            return TNicknameCheck::BadByte;
        if (b == ' ' || b == 0xA0)
            return TNicknameCheck::Space;
    }
    if (Name == FreeName || Name == ServerName)
        return TNicknameCheck::Reserved;
    return TNicknameCheck::Ok;
}

constexpr bool ValidNickname(std::string_view Name) {
    return CheckNickname(Name) == TNicknameCheck::Ok;
}

} // namespace Protokoll

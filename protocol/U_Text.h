// Conversions between the windows' text and the protocol's Latin-1 bytes.
// Only programs with Qt include this header.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace Protokoll {

// Every byte is one character: nothing on the wire is ever undecodable.
inline QString FromWire(std::string_view Bytes) {
    return QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
}

// None when Text has a character that Latin-1 cannot carry (it would
// silently become '?').
inline std::optional<std::string> ToWire(const QString& Text) {
    std::string out;
    out.reserve(std::size_t(Text.size()));
    for (const QChar c : Text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

} // namespace Protokoll

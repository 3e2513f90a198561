// A course file on its way over the wire: its digest, and its bytes
// compressed (zlib) and cut into chunks that each fit one reply line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kurspaket {

// SHA-256 of Bytes as 64 lowercase hex digits.
std::string Digest(std::string_view Bytes);
// Whether Text reads as such a digest; anything else is never a cache name.
bool IsDigest(std::string_view Text);

// The zlib stream of Bytes.
std::string Pack(std::string_view Bytes);

// Inflates a zlib stream; none when it is broken, truncated, has bytes after
// its end, or would inflate to more than MaxBytes. It never holds more than
// MaxBytes and 16 KB besides Packed, whatever the stream says.
std::optional<std::string> Unpack(std::string_view Packed, std::size_t MaxBytes);

// Raw bytes of packed data per chunk: its base64 text plus the reply's code
// and index stays below half the server's cap on a peer's unsent replies, so
// two chunks in a row never make the server close a reader that keeps up.
inline constexpr std::size_t ChunkBytes = 22 * 1024;

inline std::int64_t ChunkCount(std::int64_t PackedBytes) {
    return (PackedBytes + std::int64_t(ChunkBytes) - 1) / std::int64_t(ChunkBytes);
}

std::string ToBase64(std::string_view Bytes);
// None for anything but canonical base64 (padding where needed, no spaces).
std::optional<std::string> FromBase64(std::string_view Text);

} // namespace Kurspaket
